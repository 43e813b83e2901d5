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

// Pragmas before the migrations, the migration run, foreign keys on, the
// supporting indexes, then PRAGMA optimize. The first failure is answered.
Status prepare_database(Connection& conn, const std::vector<Migration>& list);

// A second, read-only connection to the file `shared` has open, set up for
// reading as the shared one is, for reads run beside it on another thread.
// It sees what was committed when it starts each read: while the holder of
// the shared connection's lock keeps writes out, that is what the shared
// connection sees. An in-memory or temporary database has no file to open
// again and answers an error.
Result<Connection> open_reader_beside(const Connection& shared);

// Indexes that make the specified queries fast without changing their rows
// or the schema version; created idempotently after the migrations.
Status ensure_support_indexes(Connection& conn);

}  // namespace tamolu::db
