// select_triggers_with_pagination: a page of the spans of a time range (the
// dashboard's activity table, a day or a stretch picked on its timeline),
// highest id first, with the pieces of spans over the range's midnights that
// the day view shows cut there.
//
// How its rows are found: the range statements of select_range.h walk the
// date index, and count the range. The page is read in id order from the
// nearer end (a page past the middle reads lowest id first and is turned
// round): for a range of few spans (a day) from their ids, gathered into an
// IN list; for one that holds most of them, by walking the table in id
// order, each span tested with the same statements' conditions. Count and
// page agree on every row; both run in one snapshot.
#include <algorithm>

#include "app/app.h"
#include "commands/commands.h"
#include "commands/select_counts.h"
#include "commands/select_day_window.h"
#include "commands/select_paging.h"
#include "commands/select_range.h"
#include "commands/select_records.h"
#include "commands/select_snapshot.h"
#include "commands/select_trigger_rows.h"
#include "commands/select_walk_cost.h"

namespace tamolu::commands {

using namespace select_support;

namespace {

// Below this many rows the IN list costs a few milliseconds, less than
// counting the spans to tell whether a walk would be quicker.
constexpr int64_t kWideRange = 65536;

}  // namespace

Result<Json> select_triggers_with_pagination(App& app, const Args& args) {
  TRY_ASSIGN(DayWindow window, read_day_window(args));
  TRY_ASSIGN(PageArgs page, read_page_args(args));
  int64_t pages = 0;
  std::vector<TriggerRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(ReadSnapshot snapshot, ReadSnapshot::begin(*conn));
    TRY_ASSIGN(Statement counted, conn->prepare(with_day_range("SELECT COUNT(*) FROM (", ");")));
    TRY(window.bind(counted));
    TRY_ASSIGN(int64_t count, count_rows(counted));
    TRY_ASSIGN(pages, page_count(count, page.limit));
    TRY_ASSIGN(int64_t offset, page_offset(page.limit, page.current_page));
    const NearerEnd at = nearer_end(count, offset, page.limit);
    if (at.limit > 0) {
      // A range that holds most of the spans (weeks to a year) walks the
      // table in id order and tests each span, instead of gathering the ids
      // of the whole range into the IN list first.
      int64_t spans = INT64_MAX;
      if (count >= kWideRange) {
        TRY_ASSIGN(spans, span_count(*conn));
      }
      const std::string columns =
          "SELECT id, title, url, bundle_identifier, executable_name, date_from, date_to, " +
          std::string(kCutColumns) + " FROM triggers ";
      const std::string order = at.from_oldest ? " ORDER BY id ASC LIMIT ?7 OFFSET ?8;"
                                               : " ORDER BY id DESC LIMIT ?7 OFFSET ?8;";
      const std::string sql =
          dense_enough(count, spans)
              ? columns + "NOT INDEXED WHERE " + day_range_condition() + order
              : with_day_range(columns + "WHERE id IN (", ")" + order);
      TRY_ASSIGN(Statement keywords, conn->prepare(kTriggerKeywordsSql));
      TRY_ASSIGN(Statement listed, conn->prepare(sql));
      TRY(window.bind(listed, at.limit, at.offset));
      TRY_ASSIGN(rows, read_trigger_page(listed, &keywords, &window));
      if (at.from_oldest) std::reverse(rows.begin(), rows.end());
    }
  }
  return trigger_page_json(pages, rows);
}

}  // namespace tamolu::commands
