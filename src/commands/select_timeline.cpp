// The timeline of a range: its spans with their productivity, grouped
// into blocks. Nothing here writes to the database.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>
#include <system_error>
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
// by start, the links and focus marks by id with ordered passes over their
// indexes, in slices read at once, and merged by id. A conversion error may
// then surface on another row than the join's first. Both give the same
// rows.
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

// The day range's rows in slices that split its first branch, the spans
// wholly inside the range, by start at stored instants between the range's
// ends: each slice but the last holds those starting from ?7 to before ?8,
// the last those from ?7 with every other branch. In order, they give the
// rows of the whole statement in its order (the main branch is written out
// here as kRangeMainIds writes it, with the slice's bounds). Each bound on
// date_from is one the index seeks or stops with: a second one checked on
// every row would cost SQLite an attempt to read the bound as a number
// each time.
struct SliceStatements {
  std::string inner, last;
};

const SliceStatements& slice_statements() {
  static const SliceStatements slices = [] {
    const std::string others = with_columns(std::string(kRangeReversedIds) + kCutIds,
                                            "date_from, date_to, id");
    return SliceStatements{
        "SELECT date_from, date_to, id FROM triggers WHERE date_from >= ?7 AND date_from < ?8 "
        "AND +date_to <= ?2;",
        "SELECT date_from, date_to, id FROM triggers WHERE date_from >= ?7 AND date_from <= ?2 "
        "AND +date_to <= ?2" + others + ";"};
  }();
  return slices;
}

// Where the slices of a wide range (which ends after it starts) begin: the
// range's start, then evenly apart. As the stored form orders as the
// instants do, their texts rise from the range's start to before its end.
std::vector<std::string> slice_starts(const DayWindow& window, int slices) {
  std::vector<std::string> starts{window.from_text};
  const auto step = (window.to - window.from) / slices;
  for (int i = 1; i < slices; ++i) starts.push_back(db::format_stored_instant(window.from + step * i));
  return starts;
}

// Slice `slice` of those that begin at `starts`.
Status read_wide_timeline_spans(Connection& conn, const DayWindow& window,
                                const std::vector<std::string>& starts, size_t slice,
                                std::vector<WideSpan>& spans) {
  const bool last = slice + 1 == starts.size();
  TRY_ASSIGN(Statement s,
             conn.prepare(last ? slice_statements().last : slice_statements().inner));
  TRY(last ? window.bind(s, starts[slice]) : window.bind(s, starts[slice], starts[slice + 1]));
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

// A walk over parts in order, as over one sequence, without joining them.
template <class T>
class PartsCursor {
 public:
  explicit PartsCursor(const std::vector<std::vector<T>>& parts) : parts_(parts) { settle(); }
  bool more() const { return part_ < parts_.size(); }
  const T& operator*() const { return parts_[part_][at_]; }
  const T* operator->() const { return &parts_[part_][at_]; }
  void next() {
    ++at_;
    settle();
  }

 private:
  void settle() {
    while (part_ < parts_.size() && at_ == parts_[part_].size()) {
      ++part_;
      at_ = 0;
    }
  }
  const std::vector<std::vector<T>>& parts_;
  size_t part_ = 0, at_ = 0;
};

// The parts one after another, in one vector.
template <class T>
std::vector<T> join_parts(std::vector<std::vector<T>> parts) {
  if (parts.empty()) return {};
  size_t size = 0;
  for (const auto& part : parts) size += part.size();
  std::vector<T> all = std::move(parts.front());
  all.reserve(size);
  for (size_t i = 1; i < parts.size(); ++i) all.insert(all.end(), parts[i].begin(), parts[i].end());
  return all;
}

// Runs each job with a connection of its own, all at once: the first with
// the shared connection on this thread, each other one with a reader beside
// it on a thread of its own. Where a reader does not open (a database
// without a file), or a transaction is open on the shared connection (whose
// writes the readers would not see), they all run here one after another
// with the shared connection. A job that throws ends its thread normally;
// the exception is thrown again here once all have finished, as though the
// job had run here.
using Job = std::function<void(Connection&)>;

void run_jobs(Connection& shared, const std::vector<Job>& jobs) {
  std::vector<Connection> readers;
  for (size_t i = 1; i < jobs.size() && !shared.in_transaction(); ++i) {
    Result<Connection> reader = db::open_reader_beside(shared);
    if (!reader) break;
    readers.push_back(std::move(reader).value());
  }
  if (readers.size() + 1 < jobs.size()) {
    for (const Job& job : jobs) job(shared);
    return;
  }
  std::vector<std::exception_ptr> errors(jobs.size());
  auto guarded = [&](size_t i, Connection& conn) {
    try {
      jobs[i](conn);
    } catch (...) {
      errors[i] = std::current_exception();
    }
  };
  // A job whose thread does not start runs here too, after the first.
  std::vector<std::thread> threads;
  std::vector<size_t> here{0};
  for (size_t i = 1; i < jobs.size(); ++i) {
    try {
      threads.emplace_back(guarded, i, std::ref(readers[i - 1]));
    } catch (const std::system_error&) {
      here.push_back(i);
    }
  }
  for (size_t i : here) guarded(i, i == 0 ? shared : readers[i - 1]);
  for (auto& t : threads) t.join();
  for (auto& e : errors)
    if (e) std::rethrow_exception(e);
}

// Over how many slices the spans and the links are read at once: the spans
// take about twice as long as the links, and beyond six readers the
// threads mostly wait for the file and for each other.
struct Spread {
  int span_slices = 1, link_slices = 1;
};

Spread spread_for(unsigned cores) {
  const int jobs = static_cast<int>(std::clamp(cores, 2u, 6u));
  const int links = std::max(1, (jobs + 1) / 3);
  return {jobs - links, links};
}

// `ids` in `parts` consecutive ranges, in order (a range may be empty).
std::vector<IdRange> split_ids(IdRange ids, int parts) {
  std::vector<IdRange> out;
  if (ids.first > ids.last) return out;
  // In unsigned arithmetic, where the width of any range fits.
  const uint64_t width = static_cast<uint64_t>(ids.last) - static_cast<uint64_t>(ids.first);
  const uint64_t step = width / static_cast<uint64_t>(parts);
  int64_t first = ids.first;
  for (int i = 1; i < parts; ++i) {
    const auto last = static_cast<int64_t>(static_cast<uint64_t>(ids.first) + step * i);
    if (last >= first) out.push_back({first, last});
    if (last == ids.last) return out;
    first = last + 1;
  }
  out.push_back({first, ids.last});
  return out;
}

// Over a year, the spans and the links are a million rows each, read with
// SQLite's stepping as the larger part of the call. The spans, in slices by
// start, and the links with their focus marks, in slices by id, are then
// read at once (run_jobs), on read-only connections that see what the
// shared connection sees as long as its lock, held here, keeps writes out.
//
// The links are read for the ids of likely_ids; those of spans outside
// them, when there are any, are read after.
Status read_timeline_rows_merged(Connection& conn, const DayWindow& window,
                                 TimelineGrouper& rows) {
  Marks marks;
  TRY(read_marks(conn, marks));
  TRY_ASSIGN(IdRange likely, likely_ids(conn, window));
  const Spread spread = spread_for(std::thread::hardware_concurrency());
  const std::vector<std::string> starts = slice_starts(window, spread.span_slices);
  const std::vector<IdRange> link_ranges = split_ids(likely, spread.link_slices);

  std::vector<std::vector<WideSpan>> span_parts(starts.size());
  std::vector<Status> span_reads(starts.size());
  std::vector<LinksAndFocus> link_parts(link_ranges.size());
  std::vector<Status> link_reads(link_ranges.size());
  std::vector<Job> jobs;
  for (size_t i = 0; i < starts.size(); ++i)
    jobs.push_back([&, i](Connection& c) {
      span_reads[i] = read_wide_timeline_spans(c, window, starts, i, span_parts[i]);
    });
  for (size_t i = 0; i < link_ranges.size(); ++i)
    jobs.push_back([&, i](Connection& c) {
      link_reads[i] = read_links_and_focus(c, link_ranges[i], marks, link_parts[i]);
    });
  run_jobs(conn, jobs);

  // Errors in the order the one statement would meet them.
  for (const Status& read : span_reads) TRY(read);
  std::erase_if(span_parts, [](const std::vector<WideSpan>& part) { return part.empty(); });
  if (span_parts.empty()) return {};
  // The spans come in the order of the date index, which holds all three
  // columns; a tracker writes them in id order too, so they are most often
  // in id order already, slice after slice, and only checked.
  auto by_id = [](const WideSpan& a, const WideSpan& b) { return a.id < b.id; };
  bool in_order = true;
  for (size_t i = 0; i < span_parts.size() && in_order; ++i)
    in_order = std::is_sorted(span_parts[i].begin(), span_parts[i].end(), by_id) &&
               (i == 0 || span_parts[i - 1].back().id < span_parts[i].front().id);
  if (!in_order) {
    std::vector<WideSpan> spans = join_parts(std::move(span_parts));
    std::sort(spans.begin(), spans.end(), by_id);
    span_parts.assign(1, std::move(spans));
  }
  for (const Status& read : link_reads) TRY(read);

  // The links and focus marks in id order: those of spans below the likely
  // ids, the slices read for those, then those of spans above them.
  const IdRange wanted{span_parts.front().front().id, span_parts.back().back().id};
  std::vector<std::vector<Link>> links;
  std::vector<std::vector<int64_t>> focused;
  auto add = [&](LinksAndFocus& part) {
    links.push_back(std::move(part.links));
    focused.push_back(std::move(part.focused));
  };
  auto read_more = [&](IdRange ids) -> Status {
    LinksAndFocus part;
    TRY(read_links_and_focus(conn, ids, marks, part));
    add(part);
    return {};
  };
  if (likely.first > likely.last) {
    TRY(read_more(wanted));
  } else {
    if (wanted.first < likely.first) TRY(read_more({wanted.first, likely.first - 1}));
    for (LinksAndFocus& part : link_parts) add(part);
    if (wanted.last > likely.last)
      TRY(read_more({std::max(wanted.first, likely.last + 1), wanted.last}));
  }

  PartsCursor<Link> link(links);
  PartsCursor<int64_t> focus(focused);
  for (const std::vector<WideSpan>& part : span_parts) {
    for (const WideSpan& span : part) {
      TimelineRow r;
      r.date_from = span.from;
      r.date_to = span.to;
      r.seconds = db::whole_seconds_between(span.from, span.to);
      while (focus.more() && *focus < span.id) focus.next();
      r.is_focused = focus.more() && *focus == span.id;
      while (link.more() && link->trigger_id < span.id) link.next();
      bool linked = false;
      for (; link.more() && link->trigger_id == span.id; link.next()) {
        std::optional<bool> mark;
        if (link->mark) {
          if (!link->mark->value) return link->mark->value.error();
          mark = *link->mark->value;
        }
        if (!r.is_focused) r.productivity = mark;
        rows.add(r);
        linked = true;
      }
      if (!linked) rows.add(r);
    }
  }
  return {};
}

// Whether the passes read the window. The instants' difference is taken
// only where it fits in 64 bits of nanoseconds (under 292 years); wider
// windows, whose slices could not be measured out either, take the join.
bool is_wide(const DayWindow& window) {
  const auto width = width_between(window.from, window.to);
  return width && *width >= kMergeTimelineFrom;
}

}  // namespace

Result<Json> select_timeline_triggers(App& app, const Args& args) {
  TRY_ASSIGN(DayWindow window, read_day_window(args));
  Timeline timeline;
  {
    auto conn = app.state->connection.lock();
    TimelineGrouper rows;
    if (is_wide(window)) {
      TRY(read_timeline_rows_merged(*conn, window, rows));
    } else {
      TRY(read_timeline_rows_joined(*conn, window, rows));
    }
    TRY_ASSIGN(timeline, rows.finish());
  }
  return written_json(timeline_json_text(timeline));
}
}  // namespace tamolu::commands
