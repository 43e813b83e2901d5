#include "db/sqlite.h"

namespace tamolu::db {

namespace {

// A unique key refused or a lock waited out: the two failures of SQLite's
// that a caller tells apart from the rest.
ErrorKind kind_of_code(int code) {
  if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) return ErrorKind::kTaken;
  if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) return ErrorKind::kBusy;
  return ErrorKind::kPlain;
}

Error sqlite_error(std::string text, int code) { return Error{std::move(text), code, kind_of_code(code)}; }

Error sqlite_error(sqlite3* db) { return sqlite_error(sqlite3_errmsg(db), sqlite3_extended_errcode(db)); }

const char* storage_class_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

std::string quote_literal(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

}  // namespace

Connection::~Connection() {
  if (db_) sqlite3_close_v2(db_);
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    if (db_) sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

Result<Connection> Connection::open(const std::string& path) {
  return open_with(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

Result<Connection> Connection::open_existing(const std::string& path) {
  return open_with(path, SQLITE_OPEN_READWRITE);
}

Result<Connection> Connection::open_with(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  flags |= SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (db) sqlite3_close_v2(db);
    return make_error(text);
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, static_cast<int>(kBusyTimeout.count()));
  return Connection(db);
}

void Connection::set_busy_timeout(std::chrono::milliseconds timeout) {
  sqlite3_busy_timeout(db_, static_cast<int>(timeout.count()));
}

bool is_passing_error(const Error& error) {
  switch (error.code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_NOMEM:
      return true;
    default:
      return false;
  }
}

std::string Connection::file_name() const {
  const char* name = db_ ? sqlite3_db_filename(db_, "main") : nullptr;
  return name ? name : "";
}

std::string Connection::last_error() const {
  return db_ ? sqlite3_errmsg(db_) : "database is not open";
}

Status Connection::exec_batch(std::string_view sql) {
  std::string owned(sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, owned.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string text = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    return sqlite_error(text, sqlite3_extended_errcode(db_));
  }
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    if (stmt) sqlite3_finalize(stmt);
    return sqlite_error(db_);
  }
  if (!stmt) return make_error("empty statement");
  return Statement(stmt, db_);
}

Status Connection::set_pragma_text(std::string_view name, std::string_view value) {
  std::string sql = "PRAGMA " + std::string(name) + "=" + quote_literal(value);
  auto stmt = prepare(sql);
  if (!stmt) return stmt.error();
  for (;;) {
    auto r = stmt->step();
    if (!r) return r.error();
    if (*r == StepResult::kDone) return {};
  }
}

Status Connection::set_pragma_int(std::string_view name, int64_t value) {
  std::string sql = "PRAGMA " + std::string(name) + "=" + std::to_string(value);
  auto stmt = prepare(sql);
  if (!stmt) return stmt.error();
  for (;;) {
    auto r = stmt->step();
    if (!r) return r.error();
    if (*r == StepResult::kDone) return {};
  }
}

Result<int64_t> Connection::pragma_int(std::string_view name) {
  return query_row(*this, "PRAGMA " + std::string(name),
                   [](Statement& s) { return s.get_int64(0); });
}

int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
    db_ = other.db_;
  }
  return *this;
}

Status Statement::check(int rc) const {
  if (rc == SQLITE_OK) return {};
  return sqlite_error(db_);
}

Status Statement::bind(int index, int64_t value) {
  return check(sqlite3_bind_int64(stmt_, index, value));
}
Status Statement::bind(int index, double value) {
  return check(sqlite3_bind_double(stmt_, index, value));
}
Status Statement::bind(int index, std::string_view value) {
  return check(sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8));
}
Status Statement::bind(int index, std::nullptr_t) {
  return check(sqlite3_bind_null(stmt_, index));
}

Result<StepResult> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return StepResult::kRow;
  if (rc == SQLITE_DONE) return StepResult::kDone;
  return sqlite_error(db_);
}

Status Statement::reset() {
  sqlite3_reset(stmt_);
  return check(sqlite3_clear_bindings(stmt_));
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }
int Statement::column_type(int col) const { return sqlite3_column_type(stmt_, col); }
std::string Statement::column_name(int col) const {
  const char* n = sqlite3_column_name(stmt_, col);
  return n ? n : "";
}

Error Statement::type_error(int col) const {
  return make_error(std::string("Invalid column type ") + storage_class_name(column_type(col)) +
                    " at index: " + std::to_string(col) + ", name: " + column_name(col));
}

Result<int64_t> Statement::get_int64(int col) const {
  if (column_type(col) != SQLITE_INTEGER) return type_error(col);
  return static_cast<int64_t>(sqlite3_column_int64(stmt_, col));
}

Result<std::optional<int64_t>> Statement::get_opt_int64(int col) const {
  int t = column_type(col);
  if (t == SQLITE_NULL) return std::optional<int64_t>();
  if (t != SQLITE_INTEGER) return type_error(col);
  return std::optional<int64_t>(sqlite3_column_int64(stmt_, col));
}

Result<bool> Statement::get_bool(int col) const {
  if (column_type(col) != SQLITE_INTEGER) return type_error(col);
  return sqlite3_column_int64(stmt_, col) != 0;
}

Result<std::optional<bool>> Statement::get_opt_bool(int col) const {
  int t = column_type(col);
  if (t == SQLITE_NULL) return std::optional<bool>();
  if (t != SQLITE_INTEGER) return type_error(col);
  return std::optional<bool>(sqlite3_column_int64(stmt_, col) != 0);
}

Result<std::string> Statement::get_text(int col) const {
  if (column_type(col) != SQLITE_TEXT) return type_error(col);
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  int n = sqlite3_column_bytes(stmt_, col);
  return std::string(p ? p : "", static_cast<size_t>(n));
}

Result<std::optional<std::string>> Statement::get_opt_text(int col) const {
  int t = column_type(col);
  if (t == SQLITE_NULL) return std::optional<std::string>();
  if (t != SQLITE_TEXT) return type_error(col);
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  int n = sqlite3_column_bytes(stmt_, col);
  return std::optional<std::string>(std::string(p ? p : "", static_cast<size_t>(n)));
}

std::optional<std::string_view> Statement::text_in_place(int col) const {
  sqlite3_value* v = sqlite3_column_value(stmt_, col);
  if (sqlite3_value_type(v) != SQLITE_TEXT) return std::nullopt;
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return std::string_view(bytes, static_cast<size_t>(sqlite3_value_bytes(v)));
}

Result<Transaction> Transaction::begin(Connection& conn, std::string_view begin_sql) {
  if (auto s = conn.exec_batch(begin_sql); !s) return s.error();
  return Transaction(&conn);
}

Transaction::~Transaction() { rollback(); }

Status Transaction::commit() {
  if (!conn_) return make_error("transaction already finished");
  auto s = conn_->exec_batch("COMMIT");
  if (!s) {
    rollback();
    return s;
  }
  conn_ = nullptr;
  return {};
}

void Transaction::rollback() {
  if (!conn_) return;
  // A failed statement may already have ended the transaction (SQLite rolls
  // back on some errors by itself); only roll back what is still open.
  if (conn_->in_transaction()) (void)conn_->exec_batch("ROLLBACK");
  conn_ = nullptr;
}

Result<ForeignKeysPaused> ForeignKeysPaused::begin(Connection& conn) {
  TRY_ASSIGN(int64_t was, conn.pragma_int("foreign_keys"));
  TRY(conn.set_pragma_text("foreign_keys", "OFF"));
  return ForeignKeysPaused(&conn, was != 0);
}

ForeignKeysPaused::~ForeignKeysPaused() {
  if (conn_ && was_on_) (void)conn_->set_pragma_text("foreign_keys", "ON");
}

}  // namespace tamolu::db
