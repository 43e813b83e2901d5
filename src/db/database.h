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

// Indexes that make the specified queries fast without changing their rows
// or the schema version; created idempotently after the migrations.
Status ensure_support_indexes(Connection& conn);

}  // namespace tamolu::db
