// Opening the program's database file: flags, pragmas, migrations, foreign
// keys, and the supporting indexes the queries need at a year of data.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "db/migrations.h"
#include "db/sqlite.h"

namespace tamolu::db {

Result<Connection> open_database(const std::string& path);

// The pages the write-ahead log may hold before a commit copies it into the
// database file (SQLite's automatic checkpoint, at SQLite's own default).
inline constexpr int kAutoCheckpointPages = 1000;

// Pragmas before the migrations, the migration run, foreign keys on, the
// supporting indexes, then PRAGMA optimize. The first failure is answered.
Status prepare_database(Connection& conn, const std::vector<Migration>& list);

// Copies the write-ahead log of the database file at `path` into that file
// through a connection of its own, so that no lock of the program's is held
// meanwhile. Passive: it waits on no one, and what a reader still needs or a
// writer adds meanwhile stays in the log for a later checkpoint. A missing
// file is an error; nothing is created.
Status checkpoint_wal(const std::string& path);

// Indexes that make the specified queries fast without changing their rows
// or the schema version; created idempotently after the migrations.
Status ensure_support_indexes(Connection& conn);

}  // namespace tamolu::db
