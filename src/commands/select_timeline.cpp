// select_timeline_triggers: the spans of a range (a day on the dashboard)
// with their productivity, grouped into the timeline's blocks.
//
// How its rows are found: one statement, so every answer reads one
// snapshot, whatever the range. The range statements of select_range.h
// walk the date index for the spans (with the pieces over the range's
// midnights that the day view shows cut there); each span's links come from
// trigger_keywords_by_trigger, their keywords by id, its focus marks from
// focused_triggers_by_number. Nothing here writes to the database.
#include "app/app.h"
#include "base/json_text.h"
#include "commands/commands.h"
#include "commands/select_day_window.h"
#include "commands/select_range.h"
#include "commands/select_records.h"

namespace tamolu::commands {

using namespace select_support;

namespace {

// focused_triggers.trigger_id has no declared type, so the join compares it
// with the span's id after numeric affinity, as the plain statement does:
// a mark stored as the text '2' marks span 2. The column's own index cannot
// serve a comparison made that way. Every mark that compares equal to an
// id also has that id's value as a real (a mark stored as a number is that
// number; a text the affinity reads as a number is read by CAST as the same
// number), so the join first seeks the marks by that value on an index
// over it, then compares exactly as the plain statement does. A mark of
// another type never joins, there as here.
const std::string& timeline_sql() {
  static const std::string sql = with_day_range(
      "SELECT triggers.date_from, triggers.date_to, focused_triggers.trigger_id, "
      "keywords.is_productive, " + std::string(kCutColumns) +
      " FROM triggers LEFT JOIN focused_triggers ON CAST(focused_triggers.trigger_id AS REAL) = "
      "CAST(triggers.id AS REAL) AND triggers.id = focused_triggers.trigger_id LEFT JOIN "
      "trigger_keywords ON trigger_keywords.trigger_id = triggers.id LEFT JOIN keywords ON "
      "keywords.id = trigger_keywords.keyword_id WHERE triggers.id IN (",
      ") ORDER BY triggers.id;");
  return sql;
}

Status read_timeline_rows(Connection& conn, const DayWindow& window, TimelineGrouper& rows) {
  return db::query_each(
      conn, timeline_sql(),
      [&](Statement& s) -> Status {
        TimelineEntry r;
        TRY_ASSIGN(r.date_from, read_instant_column(s, 0));
        TRY_ASSIGN(r.date_to, read_instant_column(s, 1));
        TRY_ASSIGN(bool starts_before, s.get_bool(4));
        TRY_ASSIGN(bool ends_after, s.get_bool(5));
        window.clip(r.date_from, r.date_to, starts_before, ends_after);
        r.seconds = db::whole_seconds_between(r.date_from, r.date_to);
        r.is_focused = !s.is_null(2);
        TRY_ASSIGN(std::optional<bool> mark, s.get_opt_bool(3));
        if (!r.is_focused) r.productivity = mark;
        rows.add(r);
        return {};
      },
      window.from_text, window.to_text, window.first_text, window.before_first_text,
      window.last_text, window.ending_from_text);
}

}  // namespace

Result<Json> select_timeline_triggers(App& app, const Args& args) {
  TRY_ASSIGN(DayWindow window, read_day_window(args));
  Timeline timeline;
  {
    auto conn = app.state->connection.lock();
    TimelineGrouper rows;
    TRY(read_timeline_rows(*conn, window, rows));
    TRY_ASSIGN(timeline, rows.finish());
  }
  return written_json(timeline_json_text(timeline));
}

}  // namespace tamolu::commands
