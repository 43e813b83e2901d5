// The timeline of a range: its spans with their productivity, grouped
// into blocks. Nothing here writes to the database.
#include <algorithm>
#include <exception>
#include <functional>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "app/app.h"
#include "base/json_text.h"
#include "commands/commands.h"
#include "commands/select_records.h"
#include "commands/select_support.h"
#include "db/database.h"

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

// The day range's rows in two statements that split its first branch, the
// spans wholly inside the range, at ?7, a stored instant between the
// range's ends (split_point): those starting before it, then the others
// with every other branch. Together they give the rows of the whole
// statement in its order. Each bound on date_from is one the index seeks
// or stops with: a second one checked on every row would cost SQLite an
// attempt to read the bound as a number each time.
struct SplitRange {
  std::string early, late;
};

const SplitRange& split_range() {
  static const SplitRange split = [] {
    const std::string all = day_range_rows("date_from, date_to, id");
    const std::string others = all.substr(all.find(" UNION ALL "));
    return SplitRange{
        "SELECT date_from, date_to, id FROM triggers WHERE date_from >= ?1 AND date_from < ?7 "
        "AND +date_to <= ?2;",
        "SELECT date_from, date_to, id FROM triggers WHERE date_from >= ?7 AND date_from <= ?2 "
        "AND +date_to <= ?2" + others + ";"};
  }();
  return split;
}

// The middle of a wide range (which ends after it starts), in stored form,
// whose text lies between the bounds' texts as the stored form orders as
// the instants do.
std::string split_point(const DayWindow& window) {
  return db::format_stored_instant(window.from + (window.to - window.from) / 2);
}

Status read_wide_timeline_spans(Connection& conn, std::string_view sql, const DayWindow& window,
                                const std::string& split_at, std::vector<WideSpan>& spans) {
  TRY_ASSIGN(Statement s, conn.prepare(sql));
  TRY(window.bind(s, split_at));
  // Back to back, a span mostly starts with the text the one before ended
  // with, which is then not parsed again.
  std::string last_end;
  db::Instant last_end_at{};
  bool have_last_end = false;
  for (;;) {
    TRY_ASSIGN(StepResult step, s.step());
    if (step == StepResult::kDone) return {};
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
  }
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

 private:
  Statement& s_;
  bool more_ = true;
  int64_t id_ = 0;
};

// Keyword marks, read as the join would read them: only when a listed span
// uses the keyword, and a mark that does not convert names the column the
// joined statement names (index 3).
struct Mark {
  Result<std::optional<bool>> value = std::optional<bool>();
};
using Marks = std::unordered_map<int64_t, Mark>;

Status read_marks(Connection& conn, Marks& marks) {
  return db::query_each(conn, "SELECT id, NULL, NULL, is_productive FROM keywords;",
                        [&](Statement& s) -> Status {
                          TRY_ASSIGN(int64_t id, s.get_int64(0));
                          marks[id].value = s.get_opt_bool(3);
                          return {};
                        });
}

// The links and focus marks of the spans with ids in a range, in id order.
// A link's keyword is found as the join finds it, only by an integer id;
// any other value, or an id no keyword has, leaves it without a mark.
struct Link {
  int64_t trigger_id;
  const Mark* mark;
};
struct IdRange {
  int64_t first, last;
};
struct LinksAndFocus {
  std::vector<Link> links;
  std::vector<int64_t> focused;
};

Status read_links_and_focus(Connection& conn, IdRange ids, const Marks& marks,
                            LinksAndFocus& out) {
  if (ids.first > ids.last) return {};
  TRY_ASSIGN(Statement links,
             conn.prepare("SELECT trigger_id, keyword_id FROM trigger_keywords INDEXED BY "
                          "trigger_keywords_by_trigger WHERE trigger_id >= ?1 AND trigger_id <= ?2 "
                          "ORDER BY trigger_id;"));
  TRY(links.bind_all(ids.first, ids.last));
  IdCursor link{links};
  TRY(link.next());
  while (link.more()) {
    const Mark* mark = nullptr;
    sqlite3_value* keyword = sqlite3_column_value(links.raw(), 1);
    if (sqlite3_value_type(keyword) == SQLITE_INTEGER) {
      auto found = marks.find(sqlite3_value_int64(keyword));
      if (found != marks.end()) mark = &found->second;
    }
    out.links.push_back({link.id(), mark});
    TRY(link.next());
  }
  TRY_ASSIGN(Statement focused,
             conn.prepare("SELECT trigger_id FROM focused_triggers WHERE trigger_id >= ?1 AND "
                          "trigger_id <= ?2 ORDER BY trigger_id;"));
  TRY(focused.bind_all(ids.first, ids.last));
  IdCursor focus{focused};
  TRY(focus.next());
  while (focus.more()) {
    out.focused.push_back(focus.id());
    TRY(focus.next());
  }
  return {};
}

// The ids of the first and the last span by start within the range: where
// ids grow with the start, as the tracker writes them, the ids of every span
// in it but the few cut at its ends.
Result<IdRange> likely_ids(Connection& conn, const DayWindow& window) {
  IdRange ids{1, 0};
  TRY(db::query_each(
      conn,
      "SELECT (SELECT id FROM triggers WHERE date_from >= ?1 ORDER BY date_from LIMIT 1), "
      "(SELECT id FROM triggers WHERE date_from <= ?2 ORDER BY date_from DESC LIMIT 1);",
      [&](Statement& s) -> Status {
        if (s.is_null(0) || s.is_null(1)) return {};
        TRY_ASSIGN(int64_t a, s.get_int64(0));
        TRY_ASSIGN(int64_t b, s.get_int64(1));
        ids = {std::min(a, b), std::max(a, b)};
        return {};
      },
      window.from_text, window.to_text));
  return ids;
}

// Runs `jobs` at once, the first on this thread and each other one on a
// thread of its own. A job that throws
// ends its thread normally; the exception is thrown again here once all
// have finished, as though the job had run here.
void run_beside(std::vector<std::function<void()>> jobs) {
  std::vector<std::exception_ptr> errors(jobs.size());
  std::vector<std::thread> threads;
  auto guarded = [&](size_t i) {
    try {
      jobs[i]();
    } catch (...) {
      errors[i] = std::current_exception();
    }
  };
  for (size_t i = 1; i < jobs.size(); ++i) threads.emplace_back(guarded, i);
  guarded(0);
  for (auto& t : threads) t.join();
  for (auto& e : errors)
    if (e) std::rethrow_exception(e);
}

// Over a year, the spans and the links are a million rows each, read with
// SQLite's stepping as the larger part of the call. The spans, split in two,
// and the links and focus marks are then read at once, each on its own
// connection: two more read-only connections to the same file, which
// see what the shared connection sees as long as its lock, held here,
// keeps writes out. Where no reader opens (a database without a file),
// everything is read one after another on the shared connection.
//
// The links are read for the ids of likely_ids; the ids of spans outside
// it, when there are any, are read after.
Status read_timeline_rows_merged(Connection& conn, const DayWindow& window,
                                 TimelineGrouper& rows) {
  Marks marks;
  TRY(read_marks(conn, marks));
  TRY_ASSIGN(IdRange likely, likely_ids(conn, window));
  const std::string split_at = split_point(window);

  std::vector<WideSpan> spans, late;
  LinksAndFocus found;
  Status early_read, late_read, links_read;
  auto read_early = [&](Connection& c) {
    early_read = read_wide_timeline_spans(c, split_range().early, window, split_at, spans);
  };
  auto read_late = [&](Connection& c) {
    late_read = read_wide_timeline_spans(c, split_range().late, window, split_at, late);
  };
  auto read_links = [&](Connection& c) {
    links_read = read_links_and_focus(c, likely, marks, found);
  };
  // Readers see only what is committed.
  Result<Connection> late_reader = make_error("a transaction is open");
  Result<Connection> links_reader = late_reader.error();
  if (!conn.in_transaction()) {
    late_reader = db::open_reader_beside(conn);
    if (late_reader) links_reader = db::open_reader_beside(conn);
  }
  if (late_reader && links_reader) {
    run_beside({[&] { read_early(conn); }, [&] { read_late(*late_reader); },
                [&] { read_links(*links_reader); }});
  } else {
    read_early(conn);
    read_late(conn);
    read_links(conn);
  }
  // Errors in the order the one statement would meet them.
  TRY(early_read);
  TRY(late_read);
  if (spans.empty()) spans = std::move(late);
  else spans.insert(spans.end(), late.begin(), late.end());
  // The spans come in the order of the date index, which holds all three
  // columns; a tracker writes them in id order too, so the sort is most
  // often only the check.
  auto by_id = [](const WideSpan& a, const WideSpan& b) { return a.id < b.id; };
  if (!std::is_sorted(spans.begin(), spans.end(), by_id))
    std::sort(spans.begin(), spans.end(), by_id);
  if (spans.empty()) return {};
  TRY(links_read);

  // The links of spans outside the likely ids.
  const IdRange wanted{spans.front().id, spans.back().id};
  if (likely.first > likely.last) {
    TRY(read_links_and_focus(conn, wanted, marks, found));
  } else if (wanted.first < likely.first) {
    LinksAndFocus before;
    TRY(read_links_and_focus(conn, {wanted.first, likely.first - 1}, marks, before));
    found.links.insert(found.links.begin(), before.links.begin(), before.links.end());
    found.focused.insert(found.focused.begin(), before.focused.begin(), before.focused.end());
  }
  if (likely.first <= likely.last && wanted.last > likely.last) {
    LinksAndFocus after;
    TRY(read_links_and_focus(conn, {std::max(wanted.first, likely.last + 1), wanted.last}, marks,
                             after));
    found.links.insert(found.links.end(), after.links.begin(), after.links.end());
    found.focused.insert(found.focused.end(), after.focused.begin(), after.focused.end());
  }

  auto link = found.links.cbegin();
  auto focus = found.focused.cbegin();
  for (const WideSpan& span : spans) {
    TimelineRow r;
    r.date_from = span.from;
    r.date_to = span.to;
    r.seconds = db::whole_seconds_between(span.from, span.to);
    while (focus != found.focused.cend() && *focus < span.id) ++focus;
    r.is_focused = focus != found.focused.cend() && *focus == span.id;
    while (link != found.links.cend() && link->trigger_id < span.id) ++link;
    if (link == found.links.cend() || link->trigger_id != span.id) {
      rows.add(r);
      continue;
    }
    for (; link != found.links.cend() && link->trigger_id == span.id; ++link) {
      std::optional<bool> mark;
      if (link->mark) {
        if (!link->mark->value) return link->mark->value.error();
        mark = *link->mark->value;
      }
      if (!r.is_focused) r.productivity = mark;
      rows.add(r);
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
