// A thin RAII layer over the SQLite C API.
//
// A Connection is not thread-safe (it is opened without SQLite's own mutex);
// callers serialize all use through AppState's connection mutex. Statements
// are prepared for one call and finalized when dropped, never kept between
// calls. Texts that callers can see ("Query returned no rows", "Execute
// returned results - did you mean to call query?", "Invalid column type ...")
// are produced here and nowhere else.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace tamolu::db {

inline constexpr const char* kNoRows = "Query returned no rows";
inline constexpr const char* kExecuteReturnedRows =
    "Execute returned results - did you mean to call query?";

class Statement;

// How long a statement waits for another connection's lock before it fails.
inline constexpr std::chrono::milliseconds kBusyTimeout{5000};

// Whether a failed statement may well succeed later, unchanged: a lock held
// by another connection or program, a full disk, a file system mounted read
// only, an I/O error. Constraint and schema errors are not passing.
bool is_passing_error(const Error& error);

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens read-write, created when missing, URI names allowed, no SQLite
  // mutex, busy time-out kBusyTimeout. ":memory:" gives a private in-memory db.
  static Result<Connection> open(const std::string& path);
  // Opens an existing file read-write, never creating one, otherwise as
  // open() does.
  static Result<Connection> open_existing(const std::string& path);

  // Runs a batch of statements (no parameters, rows discarded).
  Status exec_batch(std::string_view sql);
  Result<Statement> prepare(std::string_view sql);

  // One statement that must not return rows; answers the number of changed
  // rows. A statement that yields a row is refused with kExecuteReturnedRows.
  template <class... Args>
  Result<int64_t> execute(std::string_view sql, const Args&... args);

  // PRAGMA name=value; rows the pragma answers are read and discarded.
  Status set_pragma_text(std::string_view name, std::string_view value);
  Status set_pragma_int(std::string_view name, int64_t value);
  Result<int64_t> pragma_int(std::string_view name);

  int64_t last_insert_rowid() const;
  // How long a statement waits for another connection's lock (0: fails at
  // once with "database is locked").
  void set_busy_timeout(std::chrono::milliseconds timeout);
  bool in_transaction() const { return db_ && !sqlite3_get_autocommit(db_); }
  std::string last_error() const;
  sqlite3* raw() const { return db_; }
  // The main database's file; empty for an in-memory or temporary one.
  std::string file_name() const;

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  static Result<Connection> open_with(const std::string& path, int flags);
  sqlite3* db_ = nullptr;
};

enum class StepResult { kRow, kDone };

class Statement {
 public:
  Statement() = default;
  ~Statement();
  Statement(Statement&& other) noexcept
      : stmt_(std::exchange(other.stmt_, nullptr)), db_(other.db_) {}
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1, as in SQL.
  Status bind(int index, int64_t value);
  Status bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
  Status bind(int index, bool value) { return bind(index, static_cast<int64_t>(value ? 1 : 0)); }
  Status bind(int index, double value);
  Status bind(int index, std::string_view value);
  Status bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Status bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Status bind(int index, std::nullptr_t);
  template <class T>
  Status bind(int index, const std::optional<T>& value) {
    if (!value) return bind(index, nullptr);
    return bind(index, *value);
  }
  template <class... Args>
  Status bind_all(const Args&... args) {
    int i = 0;
    Status s;
    ((s.ok() ? (void)(s = bind(++i, args)) : (void)0), ...);
    return s;
  }

  Result<StepResult> step();
  Status reset();

  int column_count() const;
  int column_type(int col) const;  // SQLITE_INTEGER, SQLITE_NULL, ...
  std::string column_name(int col) const;
  bool is_null(int col) const { return column_type(col) == SQLITE_NULL; }

  // Strict readers: the wrong storage class is an "Invalid column type"
  // error naming the class, the index and the column's name.
  Result<int64_t> get_int64(int col) const;
  Result<std::optional<int64_t>> get_opt_int64(int col) const;
  Result<bool> get_bool(int col) const;  // integers only; non-zero is true
  Result<std::optional<bool>> get_opt_bool(int col) const;
  Result<std::string> get_text(int col) const;
  Result<std::optional<std::string>> get_opt_text(int col) const;

  // A column's text, read in place (valid until the statement moves on);
  // nothing when the column holds no text.
  //
  // It reads through sqlite3_column_value: one call into SQLite with its
  // per-call bookkeeping instead of one for the type, one for the text and
  // one for the length; at a million rows that is a good part of reading
  // them. SQLite's documentation reserves the sqlite3_value_* readers for
  // "protected" values, those read while the connection's mutex is held;
  // connections here are opened without that mutex (multi-thread mode),
  // where it draws no such line.
  std::optional<std::string_view> text_in_place(int col) const;

  sqlite3_stmt* raw() const { return stmt_; }

 private:
  friend class Connection;
  Statement(sqlite3_stmt* stmt, sqlite3* db) : stmt_(stmt), db_(db) {}
  Error type_error(int col) const;
  Status check(int rc) const;
  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;
};

// Rolls back on destruction unless committed. A transaction left open on the
// shared connection would silently swallow every later write, so every
// BEGIN in this program is owned by one of these.
//
// Every transaction here writes, so it takes the write lock at BEGIN
// ("BEGIN IMMEDIATE"), where a lock held by another program is waited out
// with the busy time-out. A deferred transaction that reads first and then
// writes asks for the write lock while holding a read lock; SQLite then
// answers "database is locked" at once, without calling the busy handler.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& conn, std::string_view begin_sql = "BEGIN IMMEDIATE");
  Transaction(Transaction&& other) noexcept
      : conn_(std::exchange(other.conn_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  ~Transaction();

  Status commit();
  void rollback();

 private:
  explicit Transaction(Connection* conn) : conn_(conn) {}
  Connection* conn_;
};

// Pauses foreign-key enforcement for the guard's life and then restores the
// connection's previous setting. SQLite ignores the pragma inside a
// transaction, so the guard must be made before BEGIN and end after it.
// Whoever pauses it writes only rows whose references it knows to hold, or
// deletes a whole family of rows at once.
class ForeignKeysPaused {
 public:
  static Result<ForeignKeysPaused> begin(Connection& conn);
  ForeignKeysPaused(ForeignKeysPaused&& other) noexcept
      : conn_(std::exchange(other.conn_, nullptr)), was_on_(other.was_on_) {}
  ForeignKeysPaused& operator=(ForeignKeysPaused&&) = delete;
  ForeignKeysPaused(const ForeignKeysPaused&) = delete;
  ~ForeignKeysPaused();

 private:
  ForeignKeysPaused(Connection* conn, bool was_on) : conn_(conn), was_on_(was_on) {}
  Connection* conn_;
  bool was_on_;
};

// Runs a query expected to give at least one row and hands the statement,
// positioned on the first row, to `read`. No row gives kNoRows, of kind
// kNotFound.
template <class F, class... Args>
auto query_row(Connection& conn, std::string_view sql, F&& read, const Args&... args)
    -> decltype(read(std::declval<Statement&>())) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return stmt.error();
  if (auto s = stmt->bind_all(args...); !s) return s.error();
  auto r = stmt->step();
  if (!r) return r.error();
  if (*r == StepResult::kDone) return make_error(kNoRows, ErrorKind::kNotFound);
  return read(*stmt);
}

// Runs a query and calls `each(stmt)` per row; `each` answers a Status.
template <class F, class... Args>
Status query_each(Connection& conn, std::string_view sql, F&& each, const Args&... args) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return stmt.error();
  if (auto s = stmt->bind_all(args...); !s) return s.error();
  for (;;) {
    auto r = stmt->step();
    if (!r) return r.error();
    if (*r == StepResult::kDone) return {};
    if (auto s = each(*stmt); !s) return s;
  }
}

template <class... Args>
Result<int64_t> Connection::execute(std::string_view sql, const Args&... args) {
  auto stmt = prepare(sql);
  if (!stmt) return stmt.error();
  if (auto s = stmt->bind_all(args...); !s) return s.error();
  auto r = stmt->step();
  if (!r) return r.error();
  if (*r == StepResult::kRow) return make_error(kExecuteReturnedRows);
  return static_cast<int64_t>(sqlite3_changes64(db_));
}

}  // namespace tamolu::db
