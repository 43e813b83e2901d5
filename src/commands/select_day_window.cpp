// A day view's window (select_day_window.h): reads the local midnights
// through the day formats; no lock.
#include "commands/select_day_window.h"

#include <algorithm>
#include <chrono>

namespace tamolu::commands::select_support {

void DayWindow::clip(db::Instant& date_from, db::Instant& date_to, bool starts_before,
                     bool ends_after) const {
  if (starts_before) date_from = first_midnight;
  if (ends_after && date_to > last_midnight) date_to = last_midnight;
}

Result<DayWindow> read_day_window(const Args& args) {
  using std::chrono::hours;
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  TRY_ASSIGN(db::Instant from, args.date_time("from"));
  TRY_ASSIGN(db::Instant to, args.date_time("to"));
  DayWindow w;
  w.from = from;
  w.to = to;
  // The first midnight at or after `from`, the last at or before one second
  // after `to`.
  w.first_midnight = db::next_local_midnight(from - nanoseconds(1));
  TRY_ASSIGN(w.last_midnight, db::local_day_start(db::local_day(to + seconds(1))));
  w.from_text = db::format_stored_instant(from);
  w.to_text = db::format_stored_instant(to);
  w.first_text = db::format_stored_instant(w.first_midnight);
  w.before_first_text = db::format_stored_instant(w.first_midnight - hours(1));
  w.last_text = db::format_stored_instant(w.last_midnight);
  w.ending_from_text = db::format_stored_instant(std::max(from, to - hours(1)));
  return w;
}

}  // namespace tamolu::commands::select_support
