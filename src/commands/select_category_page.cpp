// select_category_triggers_with_pagination: a page of the spans matched with
// any keyword of one category (the category's details page), highest id
// first, each span once, with all its keywords. The count is of the distinct
// span ids the category's links name, as the plain count has it; every link
// names a span, so the page is a slice of those same ids.
//
// How its rows are found: the category's links are read with one statement
// on their key (keyword, span), and their span ids sorted and made distinct
// here: that is the count (SQLite's own DISTINCT gathers them in a temporary
// b-tree, several times the cost of the reading). The page is then a slice
// of the ids, so it costs the same wherever it lies. Everything is read in
// one snapshot.
#include <algorithm>

#include "app/app.h"
#include "commands/commands.h"
#include "commands/select_paging.h"
#include "commands/select_records.h"
#include "commands/select_snapshot.h"
#include "commands/select_trigger_rows.h"

namespace tamolu::commands {

using namespace select_support;

namespace {

// Sorts ids that come as ascending runs, as the links' key gives one per
// keyword, by merging neighbouring runs pairwise, each pass halving their
// number: a fraction of a full sort. Any order still sorts.
void sort_runs(std::vector<int64_t>& ids) {
  std::vector<size_t> starts;  // each run's first place, then the end
  for (size_t i = 0; i < ids.size(); ++i)
    if (i == 0 || ids[i] < ids[i - 1]) starts.push_back(i);
  starts.push_back(ids.size());
  std::vector<int64_t> merged(ids.size());
  while (starts.size() > 2) {
    std::vector<size_t> next;
    for (size_t r = 0; r + 1 < starts.size(); r += 2) {
      const size_t end = starts[std::min(r + 2, starts.size() - 1)];
      std::merge(ids.begin() + starts[r], ids.begin() + starts[r + 1],
                 ids.begin() + starts[r + 1], ids.begin() + end, merged.begin() + starts[r]);
      next.push_back(starts[r]);
    }
    next.push_back(ids.size());
    ids.swap(merged);
    starts.swap(next);
  }
}

// The distinct span ids the category's links name, increasing. Each is an
// integer that names a span: the schema's foreign keys and the import's
// checks keep it so.
Result<std::vector<int64_t>> category_span_ids(Connection& conn,
                                               const std::optional<int64_t>& category_id) {
  std::vector<int64_t> ids;
  TRY(db::query_each(
      conn,
      "SELECT trigger_keywords.trigger_id FROM trigger_keywords INNER JOIN category_keywords ON "
      "category_keywords.keyword_id = trigger_keywords.keyword_id WHERE "
      "category_keywords.category_id = ?1;",
      [&](Statement& s) -> Status {
        ids.push_back(sqlite3_column_int64(s.raw(), 0));
        return {};
      },
      category_id));
  sort_runs(ids);
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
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
    TRY_ASSIGN(const std::vector<int64_t> listed, category_span_ids(*conn, category_id));
    const int64_t count = static_cast<int64_t>(listed.size());
    TRY_ASSIGN(pages, page_count(count, page.limit));
    TRY_ASSIGN(int64_t offset, page_offset(page.limit, page.current_page));
    std::vector<int64_t> ids;  // the page's, highest first
    // A negative offset counts as 0, as the database reads it.
    for (int64_t i = std::max<int64_t>(offset, 0);
         i < count && static_cast<int64_t>(ids.size()) < page.limit; ++i)
      ids.push_back(listed[static_cast<size_t>(count - 1 - i)]);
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
