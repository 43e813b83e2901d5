// Copying the write-ahead log into the database file.
//
// SQLite's automatic checkpoint runs inside the commit that leaves the log
// past its window, on the committing connection: after a large change that
// commit copies the whole log into the file and syncs it, with the shared
// connection's lock held all the while. A caller that expects a large log
// can have it copied by a connection of its own instead, off that lock.
#pragma once

#include <string>

#include "base/result.h"
#include "db/sqlite.h"

namespace tamolu::db {

// Gives `conn` SQLite's automatic checkpoint, with the window it has now,
// except that a commit made while a CheckpointComing lives leaves the log
// to that checkpoint. Call it before any other hook or window is set.
Status install_auto_checkpoint(Connection& conn);

// For its life, commits on connections set up by install_auto_checkpoint do
// not checkpoint: the holder copies the log itself (checkpoint_wal) and
// ends this once it has. Process-wide, so any file's pending copy holds
// back every such connection's for that short while; they catch up at a
// later commit.
class CheckpointComing {
 public:
  CheckpointComing();
  ~CheckpointComing();
  CheckpointComing(const CheckpointComing&) = delete;
  CheckpointComing& operator=(const CheckpointComing&) = delete;
};

// Copies the write-ahead log of the database file at `path` into that file
// through a connection of its own. Passive: it waits on no one, and what a
// reader still needs or a writer adds meanwhile stays in the log for a later
// checkpoint. A missing file is an error; nothing is created.
Status checkpoint_wal(const std::string& path);

}  // namespace tamolu::db
