// Reading a page of spans: a page statement's rows as TriggerRow values,
// each with its keywords, cut to a day view's window where one is given.
// Run with the connection locked by the caller.
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.h"
#include "commands/commands.h"
#include "commands/select_day_window.h"
#include "commands/select_records.h"
#include "db/sqlite.h"

namespace tamolu::commands::select_support {

using db::Connection;
using db::Statement;
using db::StepResult;

// A span's keywords: bind ?1 to the span's id (keywords_of).
inline constexpr const char* kTriggerKeywordsSql =
    "SELECT trigger_keywords.keyword_id, keywords.keyword, keywords.check_in_title, "
    "keywords.check_in_url, keywords.check_in_executable_name, keywords.is_productive, "
    "keywords.is_disabled FROM trigger_keywords LEFT JOIN keywords ON trigger_keywords.keyword_id = "
    "keywords.id WHERE trigger_keywords.trigger_id = ?1;";

// The answer's array of the rows' JSON forms, in order.
inline Json dump_list(const auto& rows) {
  Json out = Json::array();
  for (const auto& r : rows) out.push_back(to_json(r));
  return out;
}

// Columns first..first+5: title, url, bundle_identifier, executable_name,
// date_from, date_to.
Status read_trigger_columns(const Statement& s, int first, TriggerRow& r);

// The keywords of one span, through a statement of kTriggerKeywordsSql.
Result<std::vector<KeywordRow>> keywords_of(Statement& keywords, int64_t trigger_id);

// Steps a bound page statement whose columns are id, title, url,
// bundle_identifier, executable_name, date_from, date_to. With a keyword
// statement, each trigger gets its keywords; without, an empty list. With a
// day window, columns 7 and 8 are the cut marks of kCutColumns
// (select_range.h).
Result<std::vector<TriggerRow>> read_trigger_page(Statement& page, Statement* keywords,
                                                  const DayWindow* window = nullptr);

}  // namespace tamolu::commands::select_support
