#include "db/checkpoint.h"

#include <atomic>
#include <cstdint>

namespace tamolu::db {

namespace {

std::atomic<int> checkpoints_coming{0};

// SQLite's own automatic checkpoint (a passive one once the log holds the
// window's pages), held back while a copy of the caller's own is coming.
int auto_checkpoint(void* window, sqlite3* db, const char* name, int pages) {
  if (checkpoints_coming.load() == 0 && pages >= static_cast<int>(reinterpret_cast<intptr_t>(window)))
    (void)sqlite3_wal_checkpoint(db, name);
  return SQLITE_OK;
}

// Only a checkpoint that reaches the end of the log syncs the database file;
// one that a commit overtook leaves that sync, the slow part after a large
// log, to the next checkpoint: most likely the writer's own, with its lock
// held. So a pass that fell short goes again, a few times.
constexpr int kCheckpointPasses = 3;

}  // namespace

Status install_auto_checkpoint(Connection& conn) {
  TRY_ASSIGN(int64_t window, conn.pragma_int("wal_autocheckpoint"));
  if (window > 0)
    sqlite3_wal_hook(conn.raw(), auto_checkpoint, reinterpret_cast<void*>(static_cast<intptr_t>(window)));
  return {};
}

CheckpointComing::CheckpointComing() { checkpoints_coming.fetch_add(1); }
CheckpointComing::~CheckpointComing() { checkpoints_coming.fetch_sub(1); }

Status checkpoint_wal(const std::string& path) {
  TRY_ASSIGN(Connection conn, Connection::open_existing(path));
  for (int pass = 0; pass < kCheckpointPasses; ++pass) {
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

}  // namespace tamolu::db
