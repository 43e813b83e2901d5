// select_category_triggers_with_pagination: a page of the spans matched with
// any keyword of one category (the category's details page), highest id
// first, each span once, with all its keywords. The count is of the distinct
// span ids the category's links name, as the plain count has it; the page
// holds those that join a span.
//
// How its rows are found: the count merges the category's keywords' links,
// each read in span order on their key (merged_span_ids); a page past the
// middle is placed by those of the ids that name a span, counted stretch by
// stretch of ids (count_naming_a_span). The page, by
// one of two index walks:
// - All links are walked in span order on trigger_keywords_by_trigger from
//   the nearer end (a page past the middle reads lowest id first and is
//   turned round), each tested for the category, as long as the walk passes
//   over no more than kWalkedPerSorted links per span of the category
//   (first as far as kWalkedPerListed links per row up to the page): every
//   page of a busy category.
// - Otherwise (a category with few links among many) the category's links
//   are read on their key and sorted, as the plain statements do.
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

constexpr const char* kSorted =
    "SELECT DISTINCT trigger_keywords.trigger_id FROM trigger_keywords INNER JOIN triggers ON "
    "triggers.id = trigger_keywords.trigger_id INNER JOIN category_keywords ON "
    "category_keywords.keyword_id = trigger_keywords.keyword_id WHERE "
    "category_keywords.category_id = ?1 ORDER BY trigger_keywords.trigger_id ";

// The page's ids by the walk over trigger_keywords_by_trigger from the
// nearer end, passing over at most `budget` links; none when the page does
// not lie within them. The walk stops at the span id `budget` entries from
// where it starts.
Result<std::optional<std::vector<int64_t>>> walked_ids(Connection& conn,
                                                      const std::optional<int64_t>& category_id,
                                                      NearerEnd at, int64_t budget) {
  TRY_ASSIGN(Statement stop,
             conn.prepare(at.from_oldest
                              ? "SELECT trigger_id FROM trigger_keywords INDEXED BY "
                                "trigger_keywords_by_trigger WHERE trigger_id IS NOT NULL ORDER BY "
                                "trigger_id ASC LIMIT 1 OFFSET ?1;"
                              : "SELECT trigger_id FROM trigger_keywords INDEXED BY "
                                "trigger_keywords_by_trigger ORDER BY trigger_id DESC LIMIT 1 "
                                "OFFSET ?1;"));
  TRY(stop.bind(1, budget));
  TRY_ASSIGN(StepResult stopped, stop.step());
  const bool bounded = stopped == StepResult::kRow && !stop.is_null(0);
  std::string sql = std::string("SELECT DISTINCT trigger_keywords.trigger_id FROM trigger_keywords "
                                "INDEXED BY trigger_keywords_by_trigger WHERE ") +
                    kInCategory +
                    " AND EXISTS (SELECT 1 FROM triggers WHERE triggers.id = "
                    "trigger_keywords.trigger_id)";
  if (bounded)
    sql += at.from_oldest ? " AND trigger_keywords.trigger_id <= ?4"
                          : " AND trigger_keywords.trigger_id >= ?4";
  sql += at.from_oldest ? " ORDER BY trigger_keywords.trigger_id ASC LIMIT ?2 OFFSET ?3;"
                        : " ORDER BY trigger_keywords.trigger_id DESC LIMIT ?2 OFFSET ?3;";
  TRY_ASSIGN(Statement walk, conn.prepare(sql));
  TRY(walk.bind_all(category_id, at.limit, at.offset));
  if (bounded && sqlite3_bind_value(walk.raw(), 4, sqlite3_column_value(stop.raw(), 0)) != SQLITE_OK)
    return make_error(conn.last_error());
  std::vector<int64_t> ids;
  for (;;) {
    TRY_ASSIGN(StepResult step, walk.step());
    if (step == StepResult::kDone) break;
    TRY_ASSIGN(int64_t id, walk.get_int64(0));
    ids.push_back(id);
  }
  if (static_cast<int64_t>(ids.size()) < at.limit && bounded)
    return std::optional<std::vector<int64_t>>();
  if (at.from_oldest) std::reverse(ids.begin(), ids.end());
  return std::optional<std::vector<int64_t>>(std::move(ids));
}

// The distinct span ids a busy category's links name, in increasing order,
// as the plain COUNT(DISTINCT) counts them: each keyword's links are read in
// span order on their key, and the runs merged here, each id kept once.
// SQLite would gather the ids in a temporary b-tree, which over a third of
// a year's links costs several times the reading. None when a value is
// neither an integer nor NULL (DISTINCT then compares across types, which
// the plain statement does).
Result<std::optional<std::vector<int64_t>>> merged_span_ids(
    Connection& conn, const std::optional<int64_t>& category_id) {
  std::vector<std::vector<int64_t>> runs;
  bool integers = true;
  TRY_ASSIGN(Statement run, conn.prepare("SELECT trigger_id FROM trigger_keywords WHERE "
                                         "keyword_id = ?1 AND trigger_id IS NOT NULL ORDER BY "
                                         "trigger_id;"));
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
  if (!integers) return std::optional<std::vector<int64_t>>();
  // The smallest head of the runs first.
  using Head = std::pair<int64_t, size_t>;  // id, run
  std::priority_queue<Head, std::vector<Head>, std::greater<>> heads;
  std::vector<size_t> at(runs.size(), 0);
  for (size_t r = 0; r < runs.size(); ++r) heads.push({runs[r][0], r});
  std::vector<int64_t> distinct;
  while (!heads.empty()) {
    const auto [id, r] = heads.top();
    heads.pop();
    if (distinct.empty() || distinct.back() != id) distinct.push_back(id);
    if (++at[r] < runs[r].size()) heads.push({runs[r][at[r]], r});
  }
  return std::optional<std::vector<int64_t>>(std::move(distinct));
}

// How many of `ids` (increasing, distinct) name a span, by stretches of ids
// (count_naming_spans); in a stretch with a gap, the span ids there are read
// in order beside them.
Result<int64_t> count_naming_a_span(Connection& conn, const std::vector<int64_t>& ids) {
  TRY_ASSIGN(Statement spans, conn.prepare("SELECT id FROM triggers INDEXED BY triggers_by_id "
                                           "WHERE id BETWEEN ?1 AND ?2 ORDER BY id;"));
  auto first_at = [&](int64_t v) { return std::lower_bound(ids.begin(), ids.end(), v); };
  auto past = [&](int64_t v) { return std::upper_bound(ids.begin(), ids.end(), v); };
  return count_naming_spans(
      conn,
      [&](int64_t from) -> Result<std::optional<int64_t>> {
        const auto at = first_at(from);
        return at == ids.end() ? std::optional<int64_t>() : std::optional<int64_t>(*at);
      },
      [&](int64_t lo, int64_t hi) -> Result<int64_t> { return past(hi) - first_at(lo); },
      [&](int64_t lo, int64_t hi) -> Result<int64_t> {
        TRY(spans.reset());
        TRY(spans.bind_all(lo, hi));
        int64_t named = 0;
        auto at = first_at(lo);
        const auto end = past(hi);
        for (;;) {
          TRY_ASSIGN(StepResult step, spans.step());
          if (step == StepResult::kDone) return named;
          const int64_t id = sqlite3_column_int64(spans.raw(), 0);
          while (at != end && *at < id) ++at;
          if (at == end) return named;
          if (*at == id) ++named;
        }
      });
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
    int64_t count = -1;
    TRY_ASSIGN(std::optional<std::vector<int64_t>> merged, merged_span_ids(*conn, category_id));
    if (merged) {
      count = static_cast<int64_t>(merged->size());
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
    NearerEnd at = nearer_end(count, offset, page.limit);
    if (at.from_oldest) {
      // The page lists the ids that join a span; one whose span is gone
      // (left by a write with foreign keys off) is counted but not listed,
      // so the oldest end is placed by the joined ids.
      int64_t joined = 0;
      if (merged) {
        TRY_ASSIGN(joined, count_naming_a_span(*conn, *merged));
      } else {
        TRY_ASSIGN(joined, count_query(*conn,
                                       std::string("SELECT COUNT(DISTINCT trigger_id) FROM "
                                                   "trigger_keywords WHERE ") +
                                           kInCategory +
                                           " AND EXISTS (SELECT 1 FROM triggers WHERE "
                                           "triggers.id = trigger_keywords.trigger_id);",
                                       category_id));
      }
      at = nearer_end(joined, offset, page.limit);
    }
    std::vector<int64_t> ids;
    if (at.limit > 0) {
      // A short walk first, as far as kWalkedPerListed links per row up to
      // the page: finding where the whole budget ends is itself a walk over
      // that many links, most of the links there are for a busy category.
      const int64_t budget = walk_budget(count);
      std::optional<std::vector<int64_t>> walked;
      int64_t near = 0;
      if (!__builtin_mul_overflow(at.offset + at.limit, kWalkedPerListed, &near) &&
          near < budget) {
        TRY_ASSIGN(walked, walked_ids(*conn, category_id, at, near));
      }
      if (!walked) {
        TRY_ASSIGN(walked, walked_ids(*conn, category_id, at, budget));
      }
      if (walked) {
        ids = std::move(*walked);
      } else {
        TRY(db::query_each(
            *conn,
            std::string(kSorted) + (at.from_oldest ? "ASC" : "DESC") + " LIMIT ?2 OFFSET ?3;",
            [&](Statement& s) -> Status {
              TRY_ASSIGN(int64_t id, s.get_int64(0));
              ids.push_back(id);
              return {};
            },
            category_id, at.limit, at.offset));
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
