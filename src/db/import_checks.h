// Checks on a database that is about to replace the program's own (an
// imported file, staged in a copy of its own). Each answers a text the
// settings page can show as it is.
#pragma once

#include "base/result.h"
#include "db/sqlite.h"

namespace tamolu::db {

inline constexpr const char* kNotTamoluDatabase = "The chosen file is not a Tamolu database";

// SQLite's own integrity check over every page of "main": a damaged page
// anywhere, also in a table nothing reads right away, refuses the file.
Status check_integrity(Connection& conn);

// The tables every database this program has written has, at any schema
// version; a file without them is not ours.
Status check_own_tables(Connection& conn);

// Refuses a file that carries triggers or views: they would run, or be
// read, in the live database after the copy. Checked before the staged copy
// is migrated, so none of them runs even there.
Status check_no_own_objects(Connection& conn);

// After the migrations: the tables, their columns, types, keys, foreign
// keys and indexes must be exactly those of a fresh database at the same
// migrations (`reference`), with no object of the file's own beside them.
Status check_same_schema(Connection& conn, Connection& reference);

// Every row refers only to rows that exist (PRAGMA foreign_key_check).
Status check_foreign_keys(Connection& conn);

}  // namespace tamolu::db
