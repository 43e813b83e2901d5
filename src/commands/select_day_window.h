// A day view's window: the range of instants asked and the local midnights
// a span running over its ends is cut at, in stored form for the range
// statements (select_range.h). A plain value; no lock, any thread.
#pragma once

#include <string>

#include "base/result.h"
#include "commands/commands.h"
#include "db/sqlite.h"
#include "db/time_format.h"

namespace tamolu::commands::select_support {

using db::Connection;
using db::Statement;
using db::StepResult;

// The instants asked, the local midnights a span is cut at, all in stored
// form for binding as ?1 to ?6 (bind()).
struct DayWindow {
  db::Instant from, to, first_midnight, last_midnight;
  std::string from_text, to_text, first_text, before_first_text, last_text, ending_from_text;

  template <class... More>
  Status bind(db::Statement& s, const More&... more) const {
    return s.bind_all(from_text, to_text, first_text, before_first_text, last_text,
                      ending_from_text, more...);
  }

  // Cuts a span's ends where the statement marked them outside the range.
  void clip(db::Instant& date_from, db::Instant& date_to, bool starts_before,
            bool ends_after) const;
};

// The window of the arguments "from" and "to".
Result<DayWindow> read_day_window(const Args& args);

}  // namespace tamolu::commands::select_support
