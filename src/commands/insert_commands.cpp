// Adding categories, keywords and the links between them.
#include "app/app.h"
#include "base/keyword_text.h"
#include "commands/commands.h"
#include "commands/edit_support.h"
#include "db/sqlite.h"

namespace tamolu::commands {

namespace {

constexpr const char* kCategoryLookup = "SELECT id FROM categories WHERE name = ?1;";
constexpr const char* kCategoryInsert = "INSERT INTO categories(name) VALUES(?1);";
constexpr const char* kKeywordLookup = "SELECT id FROM keywords WHERE keyword = ?1;";
constexpr const char* kKeywordInsert =
    "INSERT INTO keywords(keyword, is_productive, check_in_title, check_in_url, "
    "check_in_executable_name, submitted)\n"
    "VALUES(?1, ?2, ?3, ?4, ?5, ?6);";
constexpr const char* kLinkInsert =
    "INSERT INTO category_keywords(category_id, keyword_id)\n"
    "VALUES (?1, ?2)\n"
    "ON CONFLICT (category_id, keyword_id) DO NOTHING;";

// The id of the first row of a one-column id query, or nothing when it
// yields no row.
Result<std::optional<int64_t>> lookup_id(db::Connection& conn, const char* sql,
                                         const std::string& text) {
  TRY_ASSIGN(db::Statement stmt, conn.prepare(sql));
  TRY(stmt.bind(1, text));
  TRY_ASSIGN(db::StepResult step, stmt.step());
  if (step == db::StepResult::kDone) return std::optional<int64_t>();
  TRY_ASSIGN(int64_t id, stmt.get_int64(0));
  return std::optional<int64_t>(id);
}

struct NewKeyword {
  int64_t category_id = 0;
  std::string keyword;
  std::optional<bool> is_productive;
  bool submitted = false;
  bool check_in_title = false;
  bool check_in_url = false;
  bool check_in_executable_name = false;
};

// Finds the keyword by its exact text (an existing keyword keeps all its
// settings) or stores it, then links it to the category. Both writes form one
// transaction: a category id that names no category fails the link on its
// foreign key and must not leave a new keyword behind without a category.
Result<int64_t> insert_category_keyword_row(db::Connection& conn, const NewKeyword& k) {
  TRY_ASSIGN(db::Transaction tx, db::Transaction::begin(conn));
  TRY_ASSIGN(std::optional<int64_t> found, lookup_id(conn, kKeywordLookup, k.keyword));
  int64_t keyword_id = 0;
  if (found) {
    keyword_id = *found;
  } else {
    TRY(conn.execute(kKeywordInsert, k.keyword, k.is_productive, k.check_in_title, k.check_in_url,
                     k.check_in_executable_name, k.submitted));
    keyword_id = conn.last_insert_rowid();
  }
  TRY(conn.execute(kLinkInsert, k.category_id, keyword_id));
  TRY(tx.commit());
  return keyword_id;
}

}  // namespace

Result<Json> insert_category(App& app, const Args& args) {
  TRY_ASSIGN(std::string name, args.text("categoryName"));
  TRY(check_category_name(name));
  int64_t id = 0;
  {
    // One lock over lookup and insert, so no other writer slips the same
    // name in between.
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(std::optional<int64_t> existing, lookup_id(*conn, kCategoryLookup, name));
    // The text the wrapper gives an execute that yields a row, which the
    // lookup is; the kind is what tells the page that the name is taken.
    if (existing) return make_error(db::kExecuteReturnedRows, ErrorKind::kTaken);
    TRY(conn->execute(kCategoryInsert, name));
    id = conn->last_insert_rowid();
  }
  return Json(id);
}

Result<Json> insert_category_keyword(App& app, const Args& args) {
  NewKeyword k;
  TRY_ASSIGN(k.category_id, args.i64("categoryId"));
  TRY_ASSIGN(k.keyword, args.text("keyword"));
  TRY_ASSIGN(k.is_productive, args.opt_bool("isProductive"));
  TRY_ASSIGN(k.submitted, args.boolean("submitted"));
  TRY_ASSIGN(k.check_in_title, args.boolean("checkInTitle"));
  TRY_ASSIGN(k.check_in_url, args.boolean("checkInUrl"));
  TRY_ASSIGN(k.check_in_executable_name, args.boolean("checkInExecutableName"));
  // Checked before the connection is taken or the matcher rebuilt.
  TRY(check_keyword_text(k.keyword));
  int64_t keyword_id = 0;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(keyword_id, insert_category_keyword_row(*conn, k));
  }
  return rebuilt_then(app, Json(keyword_id));
}

Result<Json> insert_category_keyword_by_id(App& app, const Args& args) {
  TRY_ASSIGN(int64_t category_id, args.i64("categoryId"));
  TRY_ASSIGN(int64_t keyword_id, args.i64("keywordId"));
  {
    auto conn = app.state->connection.lock();
    TRY(conn->execute(kLinkInsert, category_id, keyword_id));
  }
  return rebuilt_then(app, Json(nullptr));
}

}  // namespace tamolu::commands
