// Taking keywords out of use, deleting catalogue rows, and deleting recorded
// activity while the catalogue stays.
#include <cstdint>
#include <string>

#include "app/app.h"
#include "commands/commands.h"
#include "commands/edit_support.h"
#include "db/database.h"
#include "db/sqlite.h"

namespace tamolu::commands {

namespace {

constexpr const char* kKeywordDisable =
    "UPDATE KEYWORDS SET is_disabled = TRUE\n"
    "WHERE\n"
    "id = ?1;";
constexpr const char* kLinkDelete =
    "DELETE FROM category_keywords\n"
    "WHERE\n"
    "category_id = ?1\n"
    "AND\n"
    "keyword_id = ?2;";
constexpr const char* kCategoryDelete = "DELETE FROM categories WHERE id = ?1;";

// The uncategorized spans with everything that refers to them. With foreign
// keys enforced, each deleted span would look up its rows in every child
// table, and focused_triggers.trigger_id, declared without a type, cannot be
// looked up by its index: each span scanned that whole table, so the work
// grew with the square of the spans, with the connection held throughout.
// Run with enforcement paused instead, the child tables lose their rows of
// those spans in one pass each, then the spans go in one pass over the marks
// in id order, so the table and each of its indexes are walked front to
// back, and the marks go last because they are what finds the rest. The end
// state is the cascade's.
constexpr const char* kUncategorizedDeletes[] = {
    "DELETE FROM trigger_keywords\n"
    "WHERE trigger_id IN (\n"
    "SELECT trigger_id FROM uncategorized_triggers\n"
    ");",
    "DELETE FROM focused_triggers\n"
    "WHERE trigger_id IN (\n"
    "SELECT trigger_id FROM uncategorized_triggers\n"
    ");",
    "DELETE FROM triggers\n"
    "WHERE id IN (\n"
    "SELECT trigger_id FROM uncategorized_triggers\n"
    ");",
    "DELETE FROM uncategorized_triggers;",
};

constexpr const char* kKeywordShareDeletes[] = {
    "DELETE FROM trigger_keywords WHERE keyword_id = ?1;",
    "DELETE FROM daily_keyword_reports WHERE keyword_id = ?1;",
};

// Every table of recorded activity. With foreign keys enforced, emptying a
// parent table runs its cascades row by row, a look-up per row even with the
// child tables already empty, where a clear of the whole table touches only
// its pages. Since every table of
// the family is emptied here anyway, the deletes run with enforcement paused:
// each is then a whole-table clear, and the end state is the same.
constexpr const char* kAllDataDeletes[] = {
    "DELETE FROM trigger_keywords;",       "DELETE FROM focused_triggers;",
    "DELETE FROM uncategorized_triggers;", "DELETE FROM triggers;",
    "DELETE FROM daily_keyword_reports;",  "DELETE FROM daily_category_reports;",
};

constexpr const char* kFixedCategoryText =
    "The categories Uncategorized and Focus cannot be deleted";

// Keeps the shared connection's automatic checkpoint off from off() until
// it is destroyed. The destructor takes the connection lock: make the guard
// before the lock its owner takes, so that it ends after that lock is free.
class AutoCheckpointOff {
 public:
  explicit AutoCheckpointOff(App& app) : app_(app) {}
  AutoCheckpointOff(const AutoCheckpointOff&) = delete;
  AutoCheckpointOff& operator=(const AutoCheckpointOff&) = delete;
  ~AutoCheckpointOff() {
    if (!off_) return;
    auto conn = app_.state->connection.lock();
    sqlite3_wal_autocheckpoint(conn->raw(), db::kAutoCheckpointPages);
  }
  // With the connection locked.
  void off(db::Connection& conn) {
    sqlite3_wal_autocheckpoint(conn.raw(), 0);
    off_ = true;
  }

 private:
  App& app_;
  bool off_ = false;
};

// Runs one statement of the catalogue, then rebuilds the matcher.
template <class... Params>
Result<Json> run_catalogue_edit(App& app, const char* sql, const Params&... params) {
  {
    auto conn = app.state->connection.lock();
    TRY(conn->execute(sql, params...));
  }
  return rebuilt_then(app, Json(nullptr));
}

}  // namespace

Result<Json> disable_keyword(App& app, const Args& args) {
  TRY_ASSIGN(int64_t keyword_id, args.i64("keywordId"));
  return run_catalogue_edit(app, kKeywordDisable, keyword_id);
}

Result<Json> delete_category_keyword(App& app, const Args& args) {
  TRY_ASSIGN(int64_t category_id, args.i64("categoryId"));
  TRY_ASSIGN(int64_t keyword_id, args.i64("keywordId"));
  return run_catalogue_edit(app, kLinkDelete, category_id, keyword_id);
}

// The category's links and per-day totals go with it by cascade; keywords,
// their activity and their per-day totals stay.
Result<Json> delete_category(App& app, const Args& args) {
  TRY_ASSIGN(int64_t category_id, args.i64("categoryId"));
  if (is_fixed_category(category_id)) return make_error(kFixedCategoryText, ErrorKind::kInvalid);
  return run_catalogue_edit(app, kCategoryDelete, category_id);
}

Result<Json> delete_all_data(App& app, const Args&) {
  auto conn = app.state->connection.lock();
  TRY_ASSIGN(db::ForeignKeysPaused paused, db::ForeignKeysPaused::begin(*conn));
  TRY_ASSIGN(db::Transaction tx, db::Transaction::begin(*conn));
  for (const char* sql : kAllDataDeletes) TRY(conn->execute(sql));
  TRY(tx.commit());
  return Json(nullptr);
}

// The spans stay (with their focus marks) and are not marked uncategorized;
// the category totals hold no per-keyword share and stay as they are. Both
// deletes commit together, so a failure never leaves the links gone while
// the keyword's totals remain.
Result<Json> delete_all_trigger_keywords_by_keyword_id(App& app, const Args& args) {
  TRY_ASSIGN(int64_t keyword_id, args.i64("keywordId"));
  auto conn = app.state->connection.lock();
  TRY_ASSIGN(db::Transaction tx, db::Transaction::begin(*conn));
  for (const char* sql : kKeywordShareDeletes) TRY(conn->execute(sql, keyword_id));
  TRY(tx.commit());
  return Json(nullptr);
}

// The marks, links and focus marks go with their spans, all or none; the
// seconds the spans added to the per-day totals stay booked.
//
// The deletion rewrites most pages of the spans' table and its indexes, a
// log far past the automatic checkpoint's window. That checkpoint would copy
// it into the file inside the commit, with the connection lock held, and the
// tracker and every other call would wait for the copy too. So the shared
// connection's automatic checkpoint is off while the command runs (its
// other commits meanwhile leave the log alone as well), and a connection of
// its own copies the log once the lock is free; the answer comes after that
// copy. Should the copy fail, the shared connection's automatic checkpoint,
// on again, makes it at a later commit.
Result<Json> delete_all_uncategorized_triggers(App& app, const Args&) {
  AutoCheckpointOff held(app);
  std::string file;
  {
    auto conn = app.state->connection.lock();
    held.off(*conn);
    TRY_ASSIGN(db::ForeignKeysPaused paused, db::ForeignKeysPaused::begin(*conn));
    TRY_ASSIGN(db::Transaction tx, db::Transaction::begin(*conn));
    for (const char* sql : kUncategorizedDeletes) TRY(conn->execute(sql));
    TRY(tx.commit());
    file = conn->file_name();
  }
  if (!file.empty()) (void)db::checkpoint_wal(file);
  return Json(nullptr);
}

}  // namespace tamolu::commands
