// The uncategorized lists: the spans marked in uncategorized_triggers,
// highest id first, each with an empty keyword list.
// - select_all_uncategorized_triggers_with_pagination (the dashboard's
//   panel): a page of all of them and the number of marks. The marks' own
//   b-tree is keyed by span id, so the page walks it from the nearer end,
//   joining each mark to its span; the number is its row count, which is
//   also the length of that walk (every mark names a span).
// - select_all_uncategorized_triggers_with_limit: the newest, at most a
//   limit of them, from the same walk.
// - select_uncategorized_triggers_with_pagination: a page of those that lie
//   wholly inside a time range. The range statements walk the date index
//   for the range's spans, the marks are looked up by id; no front-end page
//   asks it, so it is kept plain.
// Each answer is read in one snapshot.
#include <algorithm>

#include "app/app.h"
#include "commands/commands.h"
#include "commands/select_counts.h"
#include "commands/select_paging.h"
#include "commands/select_range.h"
#include "commands/select_records.h"
#include "commands/select_snapshot.h"
#include "commands/select_trigger_rows.h"

namespace tamolu::commands {

using namespace select_support;

namespace {

// The uncategorized spans' rows, newest first, at most ?1 of them.
constexpr std::string_view kNewestFirst =
    "SELECT uncategorized_triggers.trigger_id, title, url, bundle_identifier, executable_name, "
    "date_from, date_to FROM uncategorized_triggers INNER JOIN triggers ON "
    "uncategorized_triggers.trigger_id = triggers.id ORDER BY uncategorized_triggers.trigger_id "
    "DESC LIMIT ?1";
constexpr std::string_view kOldestFirst =
    "SELECT uncategorized_triggers.trigger_id, title, url, bundle_identifier, executable_name, "
    "date_from, date_to FROM uncategorized_triggers INNER JOIN triggers ON "
    "uncategorized_triggers.trigger_id = triggers.id ORDER BY uncategorized_triggers.trigger_id "
    "ASC LIMIT ?1";

}  // namespace

Result<Json> select_all_uncategorized_triggers_with_pagination(App& app, const Args& args) {
  TRY_ASSIGN(int64_t current_page, args.i64("currentPage"));
  TRY_ASSIGN(int64_t limit, args.i64("limit"));
  int64_t count = 0;
  std::vector<TriggerRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(ReadSnapshot snapshot, ReadSnapshot::begin(*conn));
    // trigger_id is the table's integer primary key, never NULL, so
    // COUNT(*) counts the same rows and lets SQLite count the b-tree.
    TRY_ASSIGN(count, count_query(*conn, "SELECT COUNT(*) FROM uncategorized_triggers;"));
    // The limit goes to the database unchanged here (0 lists nothing, a
    // negative one everything, as one page from the newest); only the
    // offset's product can fail.
    TRY_ASSIGN(int64_t offset, page_offset(limit, current_page));
    const NearerEnd at = nearer_end(count, offset, limit);
    if (limit <= 0) {
      TRY_ASSIGN(Statement page, conn->prepare(std::string(kNewestFirst) + " OFFSET ?2;"));
      TRY(page.bind_all(limit, offset));
      TRY_ASSIGN(rows, read_trigger_page(page, nullptr));
    } else if (at.limit > 0) {
      TRY_ASSIGN(Statement page,
                 conn->prepare(std::string(at.from_oldest ? kOldestFirst : kNewestFirst) +
                               " OFFSET ?2;"));
      TRY(page.bind_all(at.limit, at.offset));
      TRY_ASSIGN(rows, read_trigger_page(page, nullptr));
      if (at.from_oldest) std::reverse(rows.begin(), rows.end());
    }
  }
  return trigger_page_json(count, rows);
}

Result<Json> select_all_uncategorized_triggers_with_limit(App& app, const Args& args) {
  TRY_ASSIGN(int64_t limit, args.i64("limit"));
  std::vector<TriggerRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(Statement page, conn->prepare(std::string(kNewestFirst) + ";"));
    TRY(page.bind(1, limit));
    TRY_ASSIGN(rows, read_trigger_page(page, nullptr));
  }
  return dump_list(rows);
}

Result<Json> select_uncategorized_triggers_with_pagination(App& app, const Args& args) {
  TRY_ASSIGN(db::Instant from, args.date_time("from"));
  TRY_ASSIGN(db::Instant to, args.date_time("to"));
  TRY_ASSIGN(PageArgs page, read_page_args(args));
  const std::string from_text = db::format_stored_instant(from);
  const std::string to_text = db::format_stored_instant(to);
  int64_t pages = 0;
  std::vector<TriggerRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(ReadSnapshot snapshot, ReadSnapshot::begin(*conn));
    TRY_ASSIGN(int64_t count,
               count_query(*conn,
                           with_range("SELECT COUNT(*) FROM uncategorized_triggers WHERE "
                                      "uncategorized_triggers.trigger_id IN (",
                                      ");"),
                           from_text, to_text));
    TRY_ASSIGN(pages, page_count(count, page.limit));
    TRY_ASSIGN(int64_t offset, page_offset(page.limit, page.current_page));
    TRY_ASSIGN(Statement listed,
               conn->prepare(with_range("SELECT triggers.id, title, url, bundle_identifier, "
                                        "executable_name, date_from, date_to FROM "
                                        "uncategorized_triggers INNER JOIN triggers ON "
                                        "triggers.id = uncategorized_triggers.trigger_id WHERE "
                                        "triggers.id IN (",
                                        ") ORDER BY uncategorized_triggers.trigger_id DESC "
                                        "LIMIT ?3 OFFSET ?4;")));
    TRY(listed.bind_all(from_text, to_text, page.limit, offset));
    TRY_ASSIGN(rows, read_trigger_page(listed, nullptr));
  }
  return trigger_page_json(pages, rows);
}

}  // namespace tamolu::commands
