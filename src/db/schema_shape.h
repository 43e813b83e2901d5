// What SQLite reports about the shape of a database's schema, as texts
// that compare equal exactly when the shapes do: for the import's checks,
// which hold a fresh database beside the staged copy and compare the two.
// Reads only; on a connection the caller owns (none of them is the shared
// one).
#pragma once

#include <map>
#include <set>
#include <string>

#include "base/result.h"
#include "db/sqlite.h"

namespace tamolu::db {

// Planner statistics (ANALYZE) hold none of the data and may or may not be
// present in a file of ours.
bool is_statistics(const std::string& name);

// Name and CREATE text (NULL for automatic indexes: empty) of every index
// of "main".
Result<std::map<std::string, std::string>> index_texts(Connection& conn);

// One description per schema object of "main", keyed "type name":
// everything SQLite reports about a table's shape (columns with type, NOT
// NULL, default and key position; rowid and strictness; foreign keys with
// their actions; its indexes with their columns, collations, uniqueness and
// defining text) and its CREATE text, normalized. Indexes are part of their
// table's description, so a difference is told by the table's name; those
// named in `ignored` are left out. Planner statistics are left out.
Result<std::map<std::string, std::string>> describe_schema(Connection& conn,
                                                           const std::set<std::string>& ignored);

}  // namespace tamolu::db
