// What the listing commands share: the range statements over `triggers`,
// a day view's window, one snapshot per answer, the page read from its
// nearer end, and the readers of counts and trigger rows. Only the
// select_*.cpp files include it.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "commands/select_records.h"
#include "db/sqlite.h"

namespace tamolu::commands::select_support {

using db::Connection;
using db::Statement;
using db::StepResult;


// Range statements over `triggers`, written so an index serves them.
//
// The rows wanted are those with date_from >= ?1 and date_to <= ?2 (stored
// texts, compared as text). Either bound alone leaves a scan over everything
// after, or before, the range. A span normally ends after it starts, and
// then date_from <= date_to <= ?2 bounds date_from on both sides, which the
// index on (date_from, date_to) answers directly. The other rows, spans that
// end before they start (date_from > ?2 >= date_to), are rare and sit in a
// partial index of their own; the unary + keeps the planner off the
// date_from index there (which would scan every later span) and changes no
// comparison, as the bounds are always stored-form texts. The two branches
// are disjoint (date_from <= ?2 against date_from > ?2) and together give
// exactly the rows of the plain condition. The main branch's end bound is
// checked on the index's entries, not sought with; its unary + only spares
// the column's numeric affinity an attempt to read the bound as a number on
// every row (a stored-form text never reads as one, so the rows are the
// same): over a year that costs about as much as stepping the spans.
inline constexpr std::string_view kRangeMainIds =
    "SELECT id FROM triggers WHERE date_from >= ?1 AND date_from <= ?2 AND +date_to <= ?2";
inline constexpr std::string_view kRangeReversedIds =
    " UNION ALL "
    "SELECT id FROM triggers WHERE date_from > date_to AND date_to <= ?2 AND +date_from > ?2 "
    "AND +date_from >= ?1";
inline const std::string kRangeIds = std::string(kRangeMainIds) + std::string(kRangeReversedIds);

// The day views (the dashboard's table and timeline) also show the piece of
// a span that runs over a local midnight of the range, as its seconds are
// booked to both days: a span that starts before the range is cut at the
// first midnight in it (?3), one that ends after the range at the last
// midnight in it (?5). The range's last second counts up to the midnight
// after it, so a day asked as 00:00:00..23:59:59 holds its spans up to
// midnight. Only pieces that keep some time are listed.
//
// These rows are disjoint from the plain range's (each starts before ?1 or
// ends after ?2) and from each other. A span that runs over an instant
// either starts within the hour before it, a date_from range the
// (date_from, date_to) index serves, or is longer than 57.6 minutes
// (0.04 days) and sits in a small partial index of its own. Ending after the
// range, the span runs over ?2 and starts from ?6, the later of ?1 and an
// hour before ?2; starting before it, it runs over ?3 and starts after ?4,
// an hour before ?3.
inline constexpr std::string_view kCutBranchIds =
    "SELECT id FROM triggers WHERE date_from >= ?6 AND date_from < ?5 AND date_to > ?2 "
    "AND date_from < date_to "
    "UNION ALL "
    "SELECT id FROM triggers INDEXED BY triggers_longer_than_an_hour WHERE "
    "julianday(date_to) - julianday(date_from) >= 0.04 AND date_to > ?2 AND date_from < ?6 "
    "AND date_from >= ?1 AND date_from < ?5 "
    "UNION ALL "
    "SELECT id FROM triggers WHERE date_from > ?4 AND date_from < ?1 AND date_to > ?3 "
    "AND (date_to <= ?2 OR ?3 < ?5) "
    "UNION ALL "
    "SELECT id FROM triggers INDEXED BY triggers_longer_than_an_hour WHERE "
    "julianday(date_to) - julianday(date_from) >= 0.04 AND date_to > ?3 AND date_from <= ?4 "
    "AND date_from < ?1 AND (date_to <= ?2 OR ?3 < ?5)";
inline const std::string kCutIds = " UNION ALL " + std::string(kCutBranchIds);

// Whether a row's stored dates lie outside the range, compared as the
// statements above compare them; the reader cuts those ends. The unary +
// only spares the column's numeric affinity a conversion attempt on the
// bound text for every row: a stored-form text never looks numeric, so it
// stays a text either way and every comparison comes out the same.
inline constexpr std::string_view kCutColumns = "+triggers.date_from < ?1, +triggers.date_to > ?2";

inline std::string with_range(std::string_view head, std::string_view tail) {
  std::string sql(head);
  sql += kRangeIds;
  sql += tail;
  return sql;
}

inline std::string with_day_range(std::string_view head, std::string_view tail) {
  std::string sql(head);
  sql += kRangeIds;
  sql += kCutIds;
  sql += tail;
  return sql;
}

// The rows of with_day_range's statements as one condition on a row of
// `triggers`: their branches' conditions, joined by OR (the branches are
// disjoint, so a row meets at most one). For a walk of the table in id
// order, where a range holds most of the spans.
inline std::string day_range_condition() {
  const std::string branches = kRangeIds + kCutIds;
  const std::string_view where = " WHERE ", next = " UNION ALL ";
  std::string out;
  for (size_t at = branches.find(where); at != std::string::npos;
       at = branches.find(where, at)) {
    at += where.size();
    const size_t end = std::min(branches.find(next, at), branches.size());
    out += out.empty() ? "(" : " OR (";
    out.append(branches, at, end - at);
    out += ")";
    at = end;
  }
  return out;
}

// Counts the spans. SQLite counts a table's rows from the pages of its
// smallest index, without stepping its entries.
inline Result<int64_t> span_count(Connection& conn);

// A day view's range: the instants asked, the local midnights a span is cut
// at, all in stored form for binding as ?1 to ?6 (bind()).
struct DayWindow {
  db::Instant from, to, first_midnight, last_midnight;
  std::string from_text, to_text, first_text, before_first_text, last_text, ending_from_text;

  template <class... More>
  Status bind(Statement& s, const More&... more) const {
    return s.bind_all(from_text, to_text, first_text, before_first_text, last_text,
                      ending_from_text, more...);
  }

  // Cuts a span's ends where the statement marked them outside the range.
  void clip(db::Instant& date_from, db::Instant& date_to, bool starts_before,
            bool ends_after) const {
    if (starts_before) date_from = first_midnight;
    if (ends_after && date_to > last_midnight) date_to = last_midnight;
  }
};

inline Result<DayWindow> read_day_window(const Args& args) {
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

// One snapshot for an answer that takes more than one statement: a deferred
// read transaction, begun where none is open (inside one, its statements
// already share a snapshot). Holding the connection's lock keeps this
// program's writes out; the transaction keeps out another program's commits,
// which would otherwise land between a count and its page. Ended (rolled
// back, as it wrote nothing) when it goes.
class ReadSnapshot {
 public:
  static Result<ReadSnapshot> begin(Connection& conn) {
    ReadSnapshot snapshot;
    if (!conn.in_transaction()) {
      TRY_ASSIGN(db::Transaction tx, db::Transaction::begin(conn, "BEGIN DEFERRED"));
      snapshot.tx_.emplace(std::move(tx));
    }
    return snapshot;
  }

 private:
  std::optional<db::Transaction> tx_;
};

// A list that holds at least one in this many of the rows a walk in its
// order passes is paged by that walk where the range asked is wide.
inline constexpr int64_t kWalkedPerListed = 64;

// Whether a list of `listed` rows among `walked` is paged by the walk.
inline bool dense_enough(int64_t listed, int64_t walked) {
  int64_t reach = 0;
  return listed > 0 && (__builtin_mul_overflow(listed, kWalkedPerListed, &reach) || reach >= walked);
}

// How many rows a walk in a list's order may pass over per row of the list
// before sorting the list's own rows would have been cheaper: a row passed
// costs an index step and a lookup, a row sorted a lookup and a place in
// SQLite's sorter, about four times as much (measured at a year of data).
inline constexpr int64_t kWalkedPerSorted = 4;

inline int64_t walk_budget(int64_t rows) {
  int64_t budget = 0;
  return __builtin_mul_overflow(rows, kWalkedPerSorted, &budget) ? INT64_MAX : budget;
}

// A paged list's page number and its checked size.
struct PageArgs {
  int64_t current_page, limit;
};

inline Result<PageArgs> read_page_args(const Args& args) {
  TRY_ASSIGN(int64_t current_page, args.i64("currentPage"));
  TRY_ASSIGN(int64_t limit, args.i64("limit"));
  TRY(check_limit(limit));
  return PageArgs{current_page, limit};
}

// A page read from the nearer end of its list. The list is newest first and
// `rows` long; the page is the `limit` rows after `offset` (a negative one
// counts as 0, as the database reads it). Past the middle, the same rows are
// the `limit` after `offset` counted from the oldest end, read in the
// reverse order and turned round; a page that starts near the end of a long
// list then passes over a few rows instead of most of them. The plain count
// is the length of the list the page statement walks: the schema's foreign
// keys and the import's checks keep every link and mark naming a span.
struct NearerEnd {
  bool from_oldest = false;
  int64_t limit = 0, offset = 0;
};

inline NearerEnd nearer_end(int64_t rows, int64_t offset, int64_t limit) {
  offset = std::max<int64_t>(offset, 0);
  if (offset >= rows || limit <= 0) return {false, 0, 0};
  const int64_t taken = std::min(limit, rows - offset);
  const int64_t after = rows - offset - taken;  // rows older than the page
  if (offset <= after) return {false, taken, offset};
  return {true, taken, after};
}

inline constexpr const char* kTriggerKeywordsSql =
    "SELECT trigger_keywords.keyword_id, keywords.keyword, keywords.check_in_title, "
    "keywords.check_in_url, keywords.check_in_executable_name, keywords.is_productive, "
    "keywords.is_disabled FROM trigger_keywords LEFT JOIN keywords ON trigger_keywords.keyword_id = "
    "keywords.id WHERE trigger_keywords.trigger_id = ?1;";

inline Json dump_list(const auto& rows) {
  Json out = Json::array();
  for (const auto& r : rows) out.push_back(to_json(r));
  return out;
}

inline Result<int64_t> count_rows(Statement& s) {
  TRY_ASSIGN(StepResult step, s.step());
  if (step == StepResult::kDone) return make_error(db::kNoRows);
  return s.get_int64(0);
}

template <class... Args>
inline Result<int64_t> count_query(Connection& conn, std::string_view sql, const Args&... args) {
  TRY_ASSIGN(Statement s, conn.prepare(sql));
  TRY(s.bind_all(args...));
  return count_rows(s);
}

inline Result<int64_t> span_count(Connection& conn) {
  return count_query(conn, "SELECT COUNT(*) FROM triggers;");
}

// Columns first..first+5: title, url, bundle_identifier, executable_name,
// date_from, date_to.
inline Status read_trigger_columns(const Statement& s, int first, TriggerRow& r) {
  TRY_ASSIGN(r.title, s.get_opt_text(first));
  TRY_ASSIGN(r.url, s.get_opt_text(first + 1));
  TRY_ASSIGN(r.bundle_identifier, s.get_opt_text(first + 2));
  TRY_ASSIGN(r.executable_name, s.get_opt_text(first + 3));
  TRY_ASSIGN(r.date_from, read_instant_column(s, first + 4));
  TRY_ASSIGN(r.date_to, read_instant_column(s, first + 5));
  return {};
}

inline Result<std::vector<KeywordRow>> keywords_of(Statement& keywords, int64_t trigger_id) {
  TRY(keywords.reset());
  TRY(keywords.bind(1, trigger_id));
  return map_trigger_keyword_rows(keywords);
}

// Steps a bound page statement whose columns are id, title, url,
// bundle_identifier, executable_name, date_from, date_to. With a keyword
// statement, each trigger gets its keywords; without, an empty list. With a
// day window, columns 7 and 8 are the cut marks of kCutColumns.
inline Result<std::vector<TriggerRow>> read_trigger_page(Statement& page, Statement* keywords,
                                                  const DayWindow* window = nullptr) {
  std::vector<TriggerRow> rows;
  for (;;) {
    TRY_ASSIGN(StepResult step, page.step());
    if (step == StepResult::kDone) return rows;
    TriggerRow r;
    TRY_ASSIGN(r.id, page.get_int64(0));
    if (keywords) {
      TRY_ASSIGN(r.keywords, keywords_of(*keywords, r.id));
    }
    TRY(read_trigger_columns(page, 1, r));
    if (window) {
      TRY_ASSIGN(bool starts_before, page.get_bool(7));
      TRY_ASSIGN(bool ends_after, page.get_bool(8));
      window->clip(r.date_from, r.date_to, starts_before, ends_after);
    }
    rows.push_back(std::move(r));
  }
}


}  // namespace tamolu::commands::select_support
