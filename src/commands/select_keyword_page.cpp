// select_keyword_triggers_with_pagination: a page of the spans matched with
// one keyword (the keyword's details page), latest end first; spans that end
// at the same instant come highest id first. The count is the keyword's
// links, as the plain count has it; each names a span, so it is also the
// length of the list the page is taken from.
//
// How its rows are found, by one of two index walks:
// - The spans are walked in end order on triggers_by_end from the nearer
//   end (a page past the middle reads oldest first and is turned round),
//   each tested for the link on the links' key (keyword, span), as long as
//   the walk passes over no more than kWalkedPerListed spans per row up to
//   the page, and fewer than kWalkedPerSorted spans per link in all: the
//   first and last pages of a busy keyword's list and their neighbours.
// - Otherwise the keyword's links are read on their key and sorted by the
//   ends they join: every page of a keyword with few links among many
//   spans, the deeper pages of a busy one.
// Everything is read in one snapshot.
#include <algorithm>

#include "app/app.h"
#include "commands/commands.h"
#include "commands/select_counts.h"
#include "commands/select_paging.h"
#include "commands/select_records.h"
#include "commands/select_snapshot.h"
#include "commands/select_trigger_rows.h"
#include "commands/select_walk_cost.h"

namespace tamolu::commands {

using namespace select_support;

namespace {

constexpr const char* kWalk =
    "SELECT triggers.id, triggers.title, triggers.url, triggers.bundle_identifier, "
    "triggers.executable_name, triggers.date_from, triggers.date_to FROM triggers INDEXED BY "
    "triggers_by_end WHERE EXISTS (SELECT 1 FROM trigger_keywords WHERE "
    "trigger_keywords.keyword_id = ?1 AND trigger_keywords.trigger_id = triggers.id)";
// The links sorted by the ends they join, with nothing but the span's id
// and end in SQLite's sorter; the page's rows are read by id after. The
// unary + keeps the planner from walking the end index for the order.
std::string sorted_sql(bool oldest_first) {
  const char* order = oldest_first ? "ASC" : "DESC";
  return std::string(
             "SELECT triggers.id, triggers.title, triggers.url, triggers.bundle_identifier, "
             "triggers.executable_name, triggers.date_from, triggers.date_to FROM triggers WHERE "
             "triggers.id IN (SELECT trigger_keywords.trigger_id FROM trigger_keywords INNER JOIN "
             "triggers ON triggers.id = trigger_keywords.trigger_id WHERE "
             "trigger_keywords.keyword_id = ?1 ORDER BY +triggers.date_to ") +
         order + ", triggers.id " + order + " LIMIT ?2 OFFSET ?3) ORDER BY triggers.date_to " +
         order + ", triggers.id " + order + ";";
}

// The page by the walk over the end index from the nearer end, passing over
// at most `budget` spans; none when the page does not lie within them. The
// end the walk stops at is the stored end of the span `budget` places from
// where it starts, bound as stored (a text in that column never reads as a
// number), so the walk compares with it as the index orders.
Result<std::optional<std::vector<TriggerRow>>> walked_page(Connection& conn, Statement& keywords,
                                                          int64_t keyword_id, NearerEnd at,
                                                          int64_t budget) {
  TRY_ASSIGN(Statement stop,
             conn.prepare(at.from_oldest ? "SELECT date_to FROM triggers INDEXED BY triggers_by_end "
                                           "ORDER BY date_to ASC, id ASC LIMIT 1 OFFSET ?1;"
                                         : "SELECT date_to FROM triggers INDEXED BY triggers_by_end "
                                           "ORDER BY date_to DESC, id DESC LIMIT 1 OFFSET ?1;"));
  TRY(stop.bind(1, budget));
  TRY_ASSIGN(StepResult stopped, stop.step());
  const bool bounded = stopped == StepResult::kRow;
  std::string sql = kWalk;
  if (bounded) sql += at.from_oldest ? " AND triggers.date_to <= ?4" : " AND triggers.date_to >= ?4";
  sql += at.from_oldest ? " ORDER BY triggers.date_to ASC, triggers.id ASC LIMIT ?2 OFFSET ?3;"
                        : " ORDER BY triggers.date_to DESC, triggers.id DESC LIMIT ?2 OFFSET ?3;";
  TRY_ASSIGN(Statement walk, conn.prepare(sql));
  TRY(walk.bind_all(keyword_id, at.limit, at.offset));
  if (bounded && sqlite3_bind_value(walk.raw(), 4, sqlite3_column_value(stop.raw(), 0)) != SQLITE_OK)
    return make_error(conn.last_error());
  TRY_ASSIGN(std::vector<TriggerRow> rows, read_trigger_page(walk, &keywords));
  if (static_cast<int64_t>(rows.size()) < at.limit && bounded)
    return std::optional<std::vector<TriggerRow>>();
  if (at.from_oldest) std::reverse(rows.begin(), rows.end());
  return std::optional<std::vector<TriggerRow>>(std::move(rows));
}

}  // namespace

Result<Json> select_keyword_triggers_with_pagination(App& app, const Args& args) {
  TRY_ASSIGN(int64_t keyword_id, args.i64("keywordId"));
  TRY_ASSIGN(PageArgs page, read_page_args(args));
  int64_t pages = 0;
  std::vector<TriggerRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(ReadSnapshot snapshot, ReadSnapshot::begin(*conn));
    TRY_ASSIGN(int64_t links,
               count_query(*conn, "SELECT COUNT(*) FROM trigger_keywords WHERE keyword_id = ?1;",
                           keyword_id));
    TRY_ASSIGN(pages, page_count(links, page.limit));
    TRY_ASSIGN(int64_t offset, page_offset(page.limit, page.current_page));
    TRY_ASSIGN(Statement keywords, conn->prepare(kTriggerKeywordsSql));
    const NearerEnd at = nearer_end(links, offset, page.limit);
    if (at.limit > 0) {
      // The walk is tried only where the page lies within kWalkedPerListed
      // spans per row from its end and that reach is shorter than the
      // budget; a page it misses then wasted less than sorting costs. A
      // deeper page (the middle of a busy keyword's list) is sorted at once:
      // a walk of the whole budget that misses it cost as much again as the
      // sort (finding where the budget ends is itself a walk of the end
      // index over that many spans).
      std::optional<std::vector<TriggerRow>> walked;
      int64_t near = 0;
      if (!__builtin_mul_overflow(at.offset + at.limit, kWalkedPerListed, &near) &&
          near < walk_budget(links)) {
        TRY_ASSIGN(walked, walked_page(*conn, keywords, keyword_id, at, near));
      }
      if (walked) {
        rows = std::move(*walked);
      } else {
        TRY_ASSIGN(Statement sorted, conn->prepare(sorted_sql(at.from_oldest)));
        TRY(sorted.bind_all(keyword_id, at.limit, at.offset));
        TRY_ASSIGN(rows, read_trigger_page(sorted, &keywords));
        if (at.from_oldest) std::reverse(rows.begin(), rows.end());
      }
    }
  }
  return trigger_page_json(pages, rows);
}

}  // namespace tamolu::commands
