#include "db/database.h"

namespace tamolu::db {

namespace {

// The reach of the memory map every connection reads the file through.
constexpr int64_t kMmapSize = 50000000;

// The most the connection's page cache may hold, in KiB (SQLite takes a
// negative cache_size as KiB). A year of activity lies mostly beyond the
// memory map, and the lists seek the span-id and link indexes once per row:
// the cache must hold a busy category's pages of links together with the
// span-id index, or each answer reads the pages one pushed out of the other
// from the file again. SQLite's default (2 MB) holds neither; 32 MB holds
// both with room for the day views (bench/queries_bench times the lists).
// The cache only grows as pages are read.
constexpr int64_t kCacheKib = 32768;

}  // namespace

Result<Connection> open_database(const std::string& path) { return Connection::open(path); }

Status checkpoint_wal(const std::string& path) {
  // Only a checkpoint that reaches the end of the log syncs the database
  // file; one that a commit overtook leaves that sync, the slow part after a
  // large log, to the next checkpoint: most likely a writer's automatic one,
  // with the connection lock held. So a pass that fell short goes again, a
  // few times.
  constexpr int kPasses = 3;
  TRY_ASSIGN(Connection conn, Connection::open_existing(path));
  for (int pass = 0; pass < kPasses; ++pass) {
    // One row: busy, pages in the log, pages copied (-1, -1 outside WAL mode).
    TRY_ASSIGN(bool whole, query_row(conn, "PRAGMA wal_checkpoint(PASSIVE)",
                                     [](Statement& s) -> Result<bool> {
                                       TRY_ASSIGN(int64_t pages, s.get_int64(1));
                                       TRY_ASSIGN(int64_t copied, s.get_int64(2));
                                       return copied >= pages;
                                     }));
    if (whole) break;
  }
  return {};
}

Status prepare_database(Connection& conn, const std::vector<Migration>& list) {
  TRY(conn.set_pragma_text("journal_mode", "WAL"));
  TRY(conn.set_pragma_text("foreign_keys", "OFF"));
  TRY(conn.set_pragma_text("synchronous", "NORMAL"));
  TRY(conn.set_pragma_int("wal_autocheckpoint", kAutoCheckpointPages));
  TRY(conn.set_pragma_text("temp_store", "MEMORY"));
  TRY(conn.set_pragma_int("mmap_size", kMmapSize));
  TRY(conn.set_pragma_text("wal_checkpoint", "truncate"));
  TRY(run_migrations(conn, list));
  TRY(conn.set_pragma_text("foreign_keys", "ON"));
  TRY(conn.set_pragma_int("cache_size", -kCacheKib));
  TRY(ensure_support_indexes(conn));
  // Once the schema and its indexes are final: SQLite gathers fresh query
  // planner statistics where its own rules say they are missing or stale,
  // and leaves the rest alone, so this costs next to nothing on most starts.
  return conn.exec_batch("PRAGMA optimize");
}

}  // namespace tamolu::db
