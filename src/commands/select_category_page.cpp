// select_category_triggers_with_pagination: a page of the spans matched with
// any keyword of one category (the category's details page), highest id
// first, each span once, with all its keywords. The count is of the distinct
// span ids the category's links name, as the plain count has it; the page
// holds those that join a span.
//
// How its rows are found, by one of two index walks:
// - A category whose links are a good share of all links: the links are
//   walked in span order on trigger_keywords_by_trigger from the nearer end,
//   each tested for the category; the count walks the same index whole,
//   grouping by span in order, which needs no table of the ids seen.
// - A category with few links: its keywords' links are read on their key
//   and sorted, as the plain statements do; the walk would pass over most
//   of the links to find a page.
// Everything is read in one snapshot.
#include <algorithm>

#include "app/app.h"
#include "commands/commands.h"
#include "commands/select_records.h"
#include "commands/select_support.h"

namespace tamolu::commands {

using namespace select_support;

namespace {

// A category holding at least one link in this many has its pages walked in
// span order (see the keyword page's kSpansPerLinkWalked).
constexpr int64_t kLinksPerLinkWalked = 64;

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
    int64_t walked_links = 0;
    const bool walk = !__builtin_mul_overflow(links, kLinksPerLinkWalked, &walked_links)
                          ? walked_links >= all_links && links > 0
                          : true;
    int64_t count = 0;
    if (walk) {
      TRY_ASSIGN(count, count_query(*conn,
                                    std::string("SELECT COUNT(*) FROM (SELECT 1 FROM "
                                                "trigger_keywords INDEXED BY "
                                                "trigger_keywords_by_trigger WHERE ") +
                                        kInCategory +
                                        " AND trigger_keywords.trigger_id IS NOT NULL GROUP BY "
                                        "trigger_keywords.trigger_id);",
                                    category_id));
    } else {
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
