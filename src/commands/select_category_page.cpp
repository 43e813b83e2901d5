// select_category_triggers_with_pagination: a page of the spans matched with
// any keyword of one category (the category's details page), highest id
// first, each span once, with all its keywords. The count is of the distinct
// span ids the category's links name, as the plain count has it; the page
// holds those that join a span.
//
// How its rows are found, by one of two index walks:
// - A category whose links are a good share of all links: the links are
//   walked in span order on trigger_keywords_by_trigger from the nearer end,
//   each tested for the category; the count merges the category's keywords'
//   links, each read in span order on their key (count_merged_runs).
// - A category with few links: its keywords' links are read on their key
//   and sorted, as the plain statements do; the walk would pass over most
//   of the links to find a page.
// Everything is read in one snapshot.
#include <algorithm>
#include <functional>
#include <queue>

#include "app/app.h"
#include "commands/commands.h"
#include "commands/select_records.h"
#include "commands/select_support.h"

namespace tamolu::commands {

using namespace select_support;

namespace {

constexpr const char* kInCategory =
    "trigger_keywords.keyword_id IN (SELECT keyword_id FROM category_keywords WHERE "
    "category_keywords.category_id = ?1)";

std::string walk_sql(bool oldest_first) {
  return std::string(
             "SELECT DISTINCT trigger_keywords.trigger_id FROM trigger_keywords INDEXED BY "
             "trigger_keywords_by_trigger WHERE ") +
         kInCategory +
         " AND EXISTS (SELECT 1 FROM triggers WHERE triggers.id = trigger_keywords.trigger_id) "
         "ORDER BY trigger_keywords.trigger_id " +
         (oldest_first ? "ASC" : "DESC") + " LIMIT ?2 OFFSET ?3;";
}

constexpr const char* kSortedIds =
    "SELECT DISTINCT trigger_keywords.trigger_id FROM trigger_keywords INNER JOIN triggers ON "
    "triggers.id = trigger_keywords.trigger_id INNER JOIN category_keywords ON "
    "category_keywords.keyword_id = trigger_keywords.keyword_id WHERE "
    "category_keywords.category_id = ?1 ORDER BY trigger_keywords.trigger_id DESC LIMIT ?2 "
    "OFFSET ?3;";


// The number of distinct span ids a busy category's links name, as the
// plain COUNT(DISTINCT) counts them: each keyword's links are read in span
// order on their key, and the runs merged here, each id counted once. SQLite
// would gather the ids in a temporary b-tree, which over a third of a year's
// links costs several times the reading. None when a value is neither an
// integer nor NULL (DISTINCT then compares across types, which the plain
// statement does).
Result<std::optional<int64_t>> count_merged_runs(Connection& conn,
                                                 const std::optional<int64_t>& category_id) {
  std::vector<std::vector<int64_t>> runs;
  bool integers = true;
  TRY_ASSIGN(Statement run, conn.prepare("SELECT trigger_id FROM trigger_keywords WHERE keyword_id "
                                         "= ?1 AND trigger_id IS NOT NULL ORDER BY trigger_id;"));
  TRY(db::query_each(
      conn, "SELECT keyword_id FROM category_keywords WHERE category_id = ?1;",
      [&](Statement& keyword) -> Status {
        if (keyword.column_type(0) != SQLITE_INTEGER) {
          integers = false;
          return {};
        }
        TRY(run.reset());
        TRY(run.bind(1, static_cast<int64_t>(sqlite3_column_int64(keyword.raw(), 0))));
        std::vector<int64_t> ids;
        for (;;) {
          TRY_ASSIGN(StepResult step, run.step());
          if (step == StepResult::kDone) break;
          if (run.column_type(0) != SQLITE_INTEGER) integers = false;
          ids.push_back(sqlite3_column_int64(run.raw(), 0));
        }
        if (!ids.empty()) runs.push_back(std::move(ids));
        return {};
      },
      category_id));
  if (!integers) return std::optional<int64_t>();
  // The smallest head of the runs first.
  using Head = std::pair<int64_t, size_t>;  // id, run
  std::priority_queue<Head, std::vector<Head>, std::greater<>> heads;
  std::vector<size_t> at(runs.size(), 0);
  for (size_t r = 0; r < runs.size(); ++r) heads.push({runs[r][0], r});
  int64_t distinct = 0;
  std::optional<int64_t> last;
  while (!heads.empty()) {
    const auto [id, r] = heads.top();
    heads.pop();
    if (!last || *last != id) ++distinct;
    last = id;
    if (++at[r] < runs[r].size()) heads.push({runs[r][at[r]], r});
  }
  return std::optional<int64_t>(distinct);
}

}  // namespace

Result<Json> select_category_triggers_with_pagination(App& app, const Args& args) {
  TRY_ASSIGN(std::optional<int64_t> category_id, args.opt_i64("categoryId"));
  TRY_ASSIGN(PageArgs page, read_page_args(args));
  int64_t pages = 0;
  std::vector<TriggerRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(ReadSnapshot snapshot, ReadSnapshot::begin(*conn));
    TRY_ASSIGN(int64_t links,
               count_query(*conn,
                           std::string("SELECT COUNT(*) FROM trigger_keywords WHERE ") +
                               kInCategory + ";",
                           category_id));
    // SQLite counts a table's rows from its smallest index's pages.
    TRY_ASSIGN(int64_t all_links, count_query(*conn, "SELECT COUNT(*) FROM trigger_keywords;"));
    const bool walk = dense_enough(links, all_links);
    int64_t count = -1;
    if (walk) {
      TRY_ASSIGN(std::optional<int64_t> merged, count_merged_runs(*conn, category_id));
      if (merged) count = *merged;
    }
    if (!walk || count < 0) {
      TRY_ASSIGN(count, count_query(*conn,
                                    "SELECT COUNT(DISTINCT trigger_keywords.trigger_id) FROM "
                                    "trigger_keywords INNER JOIN category_keywords ON "
                                    "category_keywords.keyword_id = trigger_keywords.keyword_id "
                                    "WHERE category_keywords.category_id = ?1;",
                                    category_id));
    }
    TRY_ASSIGN(pages, page_count(count, page.limit));
    TRY_ASSIGN(int64_t offset, page_offset(page.limit, page.current_page));
    std::vector<int64_t> ids;
    auto collect = [&](Statement& s) -> Status {
      TRY_ASSIGN(int64_t id, s.get_int64(0));
      ids.push_back(id);
      return {};
    };
    if (!walk) {
      TRY(db::query_each(*conn, kSortedIds, collect, category_id, page.limit, offset));
    } else {
      // The page lists the ids that join a span; one whose span is gone
      // (left by a write with foreign keys off) is counted but not listed,
      // so the oldest end is placed by the joined ids.
      NearerEnd at = nearer_end(count, offset, page.limit);
      if (at.from_oldest) {
        TRY_ASSIGN(int64_t joined, count_query(*conn,
                                       std::string("SELECT COUNT(*) FROM (SELECT 1 FROM "
                                                   "trigger_keywords INDEXED BY "
                                                   "trigger_keywords_by_trigger WHERE ") +
                                           kInCategory +
                                           " AND EXISTS (SELECT 1 FROM triggers WHERE triggers.id "
                                           "= trigger_keywords.trigger_id) GROUP BY "
                                           "trigger_keywords.trigger_id);",
                                       category_id));
        at = nearer_end(joined, offset, page.limit);
      }
      if (at.limit > 0) {
        TRY(db::query_each(*conn, walk_sql(at.from_oldest), collect, category_id, at.limit,
                           at.offset));
        if (at.from_oldest) std::reverse(ids.begin(), ids.end());
      }
    }
    TRY_ASSIGN(Statement keywords, conn->prepare(kTriggerKeywordsSql));
    TRY_ASSIGN(Statement trigger,
               conn->prepare("SELECT title, url, bundle_identifier, executable_name, date_from, "
                             "date_to FROM triggers WHERE id = ?1;"));
    for (int64_t id : ids) {
      TriggerRow r;
      r.id = id;
      TRY(trigger.reset());
      TRY(trigger.bind(1, r.id));
      TRY_ASSIGN(StepResult found, trigger.step());
      if (found == StepResult::kDone) return make_error(db::kNoRows);
      TRY_ASSIGN(r.keywords, keywords_of(keywords, r.id));
      TRY(read_trigger_columns(trigger, 0, r));
      rows.push_back(std::move(r));
    }
  }
  return trigger_page_json(pages, rows);
}

}  // namespace tamolu::commands
