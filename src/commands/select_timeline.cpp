// The timeline of a range: its spans with their productivity, grouped
// into blocks. Nothing here writes to the database.
#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "app/app.h"
#include "base/json_text.h"
#include "commands/commands.h"
#include "commands/select_records.h"
#include "commands/select_support.h"

namespace tamolu::commands {

using namespace select_support;

namespace {

// The timeline's rows: one per trigger and linked keyword (one with no
// productivity for a trigger without links), in trigger id order, cut to
// the window. Focused rows have no productivity.
//
// A short range is one statement that joins the links, the focus marks and
// the keywords to each span it finds by date. Over weeks or a year that is
// three lookups for each of up to a million spans; there the spans are read
// in id order with one pass over the table, and the links and focus marks of
// the same id stretch with one ordered pass over each index, merged by id.
// A conversion error may then surface on another row than the join's first.
// Both give the same rows.
constexpr auto kMergeTimelineFrom = std::chrono::hours(24 * 31);

Status read_timeline_rows_joined(Connection& conn, const DayWindow& window,
                                 TimelineGrouper& rows) {
  // The focus join compares against +triggers.id: focused_triggers.trigger_id
  // has no declared type, and without the + the affinity rules keep its
  // index out.
  const std::string sql = with_day_range(
      "SELECT triggers.date_from, triggers.date_to, focused_triggers.trigger_id, "
      "keywords.is_productive, " + std::string(kCutColumns) +
      " FROM triggers LEFT JOIN focused_triggers ON +triggers.id = "
      "focused_triggers.trigger_id LEFT JOIN trigger_keywords ON trigger_keywords.trigger_id = "
      "triggers.id LEFT JOIN keywords ON keywords.id = trigger_keywords.keyword_id WHERE "
      "triggers.id IN (",
      ") ORDER BY triggers.id;");
  return db::query_each(
      conn, sql,
      [&](Statement& s) -> Status {
        TimelineRow r;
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

// The wide range's spans. The statement is the day range's, with the dates
// first so that a date that does not convert names the column the joined
// statement names. The cut marks are left out of SQL, where over a year
// they cost about as much as stepping the spans, and compared here, on the
// texts just read, exactly as the statement's text comparison would.
struct WideSpan {
  int64_t id;
  db::Instant from, to;
};

Status read_wide_timeline_spans(Connection& conn, const DayWindow& window,
                                std::vector<WideSpan>& spans) {
  // Back to back, a span mostly starts with the text the one before ended
  // with, which is then not parsed again.
  std::string last_end;
  db::Instant last_end_at{};
  bool have_last_end = false;
  return db::query_each(conn, day_range_rows("date_from, date_to, id") + ";", [&](Statement& s) -> Status {
    WideSpan span;
    // Each column is read once, in place; a date that is no text takes the
    // reader's error.
    const std::optional<std::string_view> from_text = text_in_place(s, 0);
    if (!from_text) return read_instant_column(s, 0).error();
    if (have_last_end && *from_text == last_end) {
      span.from = last_end_at;
    } else {
      TRY_ASSIGN(span.from, parse_instant_column(*from_text, 0));
    }
    const std::optional<std::string_view> to_text = text_in_place(s, 1);
    if (!to_text) return read_instant_column(s, 1).error();
    TRY_ASSIGN(span.to, parse_instant_column(*to_text, 1));
    const bool starts_before = *from_text < window.from_text;
    const bool ends_after = *to_text > window.to_text;
    last_end.assign(*to_text);
    last_end_at = span.to;
    have_last_end = true;
    // The rowid: always an integer.
    span.id = sqlite3_column_int64(s.raw(), 2);
    window.clip(span.from, span.to, starts_before, ends_after);
    spans.push_back(span);
    return {};
  }, window.from_text, window.to_text, window.first_text, window.before_first_text,
     window.last_text, window.ending_from_text);
}

// A cursor over the rows of an id-ordered statement whose column 0 is a
// trigger id, standing only on the rows that can equal one: an integer, or
// a real of integral value (which compares equal to that integer). Any
// other value matches no span in the join either and is stepped over.
class IdCursor {
 public:
  explicit IdCursor(Statement& s) : s_(s) {}
  bool more() const { return more_; }
  int64_t id() const { return id_; }

  Status next() {
    for (;;) {
      TRY_ASSIGN(StepResult step, s_.step());
      more_ = step == StepResult::kRow;
      if (!more_) return {};
      // Read as text_in_place reads, for the same reason.
      sqlite3_value* value = sqlite3_column_value(s_.raw(), 0);
      const int type = sqlite3_value_type(value);
      if (type == SQLITE_INTEGER) {
        id_ = sqlite3_value_int64(value);
        return {};
      }
      if (type == SQLITE_FLOAT) {
        const double v = sqlite3_value_double(value);
        // [-2^63, 2^63): the doubles that convert to an int64 exactly.
        if (v >= -9223372036854775808.0 && v < 9223372036854775808.0 &&
            static_cast<double>(static_cast<int64_t>(v)) == v) {
          id_ = static_cast<int64_t>(v);
          return {};
        }
      }
    }
  }
  // Skips rows before `target`; true when the cursor stands on it.
  Result<bool> seek(int64_t target) {
    while (more_ && id_ < target) TRY(next());
    return more_ && id_ == target;
  }

 private:
  Statement& s_;
  bool more_ = true;
  int64_t id_ = 0;
};

Status read_timeline_rows_merged(Connection& conn, const DayWindow& window,
                                 TimelineGrouper& rows) {
  std::vector<WideSpan> spans;
  TRY(read_wide_timeline_spans(conn, window, spans));
  // The spans come in the order of the date index, which holds all three
  // columns; a tracker writes them in id order too, so the sort is most
  // often only the check.
  auto by_id = [](const WideSpan& a, const WideSpan& b) { return a.id < b.id; };
  if (!std::is_sorted(spans.begin(), spans.end(), by_id))
    std::sort(spans.begin(), spans.end(), by_id);
  if (spans.empty()) return {};
  const int64_t first = spans.front().id, last = spans.back().id;

  // Keyword marks, read as the join would read them: only when a listed
  // span uses the keyword, and a mark that does not convert names the
  // column the joined statement names (index 3).
  struct Mark {
    Result<std::optional<bool>> value = std::optional<bool>();
  };
  std::unordered_map<int64_t, Mark> marks;
  TRY(db::query_each(conn, "SELECT id, NULL, NULL, is_productive FROM keywords;",
                     [&](Statement& s) -> Status {
                       TRY_ASSIGN(int64_t id, s.get_int64(0));
                       marks[id].value = s.get_opt_bool(3);
                       return {};
                     }));

  TRY_ASSIGN(Statement links,
             conn.prepare("SELECT trigger_id, keyword_id FROM trigger_keywords INDEXED BY "
                          "trigger_keywords_by_trigger WHERE trigger_id >= ?1 AND trigger_id <= ?2 "
                          "ORDER BY trigger_id;"));
  TRY(links.bind_all(first, last));
  TRY_ASSIGN(Statement focused,
             conn.prepare("SELECT trigger_id FROM focused_triggers WHERE trigger_id >= ?1 AND "
                          "trigger_id <= ?2 ORDER BY trigger_id;"));
  TRY(focused.bind_all(first, last));
  IdCursor link{links}, focus{focused};
  TRY(link.next());
  TRY(focus.next());

  for (const WideSpan& span : spans) {
    TimelineRow r;
    r.date_from = span.from;
    r.date_to = span.to;
    r.seconds = db::whole_seconds_between(span.from, span.to);
    TRY_ASSIGN(r.is_focused, focus.seek(span.id));
    TRY_ASSIGN(bool linked, link.seek(span.id));
    if (!linked) {
      rows.add(r);
      continue;
    }
    while (link.more() && link.id() == span.id) {
      // The join finds a keyword only by an integer id; any other value
      // leaves the row without one.
      std::optional<bool> mark;
      sqlite3_value* keyword = sqlite3_column_value(links.raw(), 1);
      if (sqlite3_value_type(keyword) == SQLITE_INTEGER) {
        auto found = marks.find(sqlite3_value_int64(keyword));
        if (found != marks.end()) {
          if (!found->second.value) return found->second.value.error();
          mark = *found->second.value;
        }
      }
      if (!r.is_focused) r.productivity = mark;
      rows.add(r);
      TRY(link.next());
    }
  }
  return {};
}

}  // namespace

Result<Json> select_timeline_triggers(App& app, const Args& args) {
  TRY_ASSIGN(DayWindow window, read_day_window(args));
  Timeline timeline;
  {
    auto conn = app.state->connection.lock();
    TimelineGrouper rows;
    if (window.to - window.from >= kMergeTimelineFrom) {
      TRY(read_timeline_rows_merged(*conn, window, rows));
    } else {
      TRY(read_timeline_rows_joined(*conn, window, rows));
    }
    TRY_ASSIGN(timeline, rows.finish());
  }
  return written_json(timeline_json_text(timeline));
}
}  // namespace tamolu::commands
