#include "db/database.h"

namespace tamolu::db {

Result<Connection> open_database(const std::string& path) { return Connection::open(path); }

Status prepare_database(Connection& conn, const std::vector<Migration>& list) {
  TRY(conn.set_pragma_text("journal_mode", "WAL"));
  TRY(conn.set_pragma_text("foreign_keys", "OFF"));
  TRY(conn.set_pragma_text("synchronous", "NORMAL"));
  TRY(conn.set_pragma_text("temp_store", "MEMORY"));
  TRY(conn.set_pragma_int("mmap_size", 50000000));
  TRY(conn.set_pragma_text("wal_checkpoint", "truncate"));
  TRY(run_migrations(conn, list));
  TRY(conn.set_pragma_text("foreign_keys", "ON"));
  return ensure_support_indexes(conn);
}

}  // namespace tamolu::db
