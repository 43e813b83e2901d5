// The range statements (select_range.h): constant texts put together; no
// state, no lock.
#include "commands/select_range.h"

#include <algorithm>

namespace tamolu::commands::select_support {

namespace {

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
constexpr std::string_view kRangeMainIds =
    "SELECT id FROM triggers WHERE date_from >= ?1 AND date_from <= ?2 AND +date_to <= ?2";
constexpr std::string_view kRangeReversedIds =
    " UNION ALL "
    "SELECT id FROM triggers WHERE date_from > date_to AND date_to <= ?2 AND +date_from > ?2 "
    "AND +date_from >= ?1";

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
constexpr std::string_view kCutBranchIds =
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

constexpr std::string_view kUnionAll = " UNION ALL ";

void append_range_ids(std::string& sql) {
  sql += kRangeMainIds;
  sql += kRangeReversedIds;
}

void append_cut_ids(std::string& sql) {
  sql += kUnionAll;
  sql += kCutBranchIds;
}

}  // namespace

std::string with_range(std::string_view head, std::string_view tail) {
  std::string sql(head);
  append_range_ids(sql);
  sql += tail;
  return sql;
}

std::string with_day_range(std::string_view head, std::string_view tail) {
  std::string sql(head);
  append_range_ids(sql);
  append_cut_ids(sql);
  sql += tail;
  return sql;
}

std::string day_range_condition() {
  std::string branches;
  append_range_ids(branches);
  append_cut_ids(branches);
  const std::string_view where = " WHERE ";
  std::string out;
  for (size_t at = branches.find(where); at != std::string::npos;
       at = branches.find(where, at)) {
    at += where.size();
    const size_t end = std::min(branches.find(kUnionAll, at), branches.size());
    out += out.empty() ? "(" : " OR (";
    out.append(branches, at, end - at);
    out += ")";
    at = end;
  }
  return out;
}

}  // namespace tamolu::commands::select_support
