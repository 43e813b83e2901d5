// Storing edited catalogue records. Each list is applied in one transaction:
// every element or none.
#include "app/app.h"
#include "base/keyword_text.h"
#include "commands/commands.h"
#include "commands/edit_support.h"
#include "db/sqlite.h"

namespace tamolu::commands {

namespace {

constexpr const char* kCategoryUpdate = "UPDATE categories SET name = ?2 WHERE id = ?1;";
// The url and title placeholders are numbered crosswise; each column still
// receives the field of its own name.
constexpr const char* kKeywordUpdate =
    "UPDATE keywords SET\n"
    "keyword = ?2,\n"
    "check_in_url = ?3,\n"
    "check_in_title = ?4,\n"
    "check_in_executable_name = ?5,\n"
    "is_productive = ?6,\n"
    "is_disabled = ?7\n"
    "WHERE id = ?1;";

constexpr const char* kFixedCategoryText =
    "The categories Uncategorized and Focus cannot be renamed";

// Runs `sql` once per element, all inside one transaction. The statement is
// prepared once; any failure rolls the whole list back (the transaction
// guard ends it on every early return).
template <class Row, class Bind>
Status apply_list(db::Connection& conn, const char* sql, const std::vector<Row>& rows, Bind bind) {
  TRY_ASSIGN(db::Transaction tx, db::Transaction::begin(conn));
  {
    TRY_ASSIGN(db::Statement stmt, conn.prepare(sql));
    for (const Row& row : rows) {
      TRY(stmt.reset());
      TRY(bind(stmt, row));
      TRY_ASSIGN(db::StepResult step, stmt.step());
      if (step == db::StepResult::kRow) return make_error(db::kExecuteReturnedRows);
    }
  }  // the statement is finalized before the commit
  return tx.commit();
}

}  // namespace

Result<Json> update_categories(App& app, const Args& args) {
  TRY_ASSIGN(std::vector<CategoryRow> rows, args.category_rows("categories"));
  for (const CategoryRow& row : rows) {
    if (is_fixed_category(row.id)) return make_error(kFixedCategoryText, ErrorKind::kInvalid);
    TRY(check_category_name(row.name));
  }
  {
    auto conn = app.state->connection.lock();
    TRY(apply_list(*conn, kCategoryUpdate, rows, [](db::Statement& s, const CategoryRow& r) {
      return s.bind_all(r.id, r.name);
    }));
  }
  return rebuilt_then(app, Json(nullptr));
}

Result<Json> update_keywords(App& app, const Args& args) {
  TRY_ASSIGN(std::vector<KeywordRow> rows, args.keyword_rows("keywords"));
  for (const KeywordRow& row : rows) TRY(check_keyword_text(row.keyword));
  {
    auto conn = app.state->connection.lock();
    TRY(apply_list(*conn, kKeywordUpdate, rows, [](db::Statement& s, const KeywordRow& r) {
      return s.bind_all(r.id, r.keyword, r.check_in_url, r.check_in_title,
                        r.check_in_executable_name, r.is_productive, r.is_disabled);
    }));
  }
  return rebuilt_then(app, Json(nullptr));
}

}  // namespace tamolu::commands
