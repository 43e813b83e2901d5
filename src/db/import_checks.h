// Checks on a database that is about to replace the program's own (an
// imported file, staged in a copy of its own). Each answers a text the
// settings page can show as it is, saying what was wrong and where.
//
// A file that passes every check is one the live program can run on: its
// start (migrations, supporting indexes, settings, matcher), every list and
// report, and the tracker's writes behave on it as on a file of our own.
#pragma once

#include <map>
#include <set>
#include <string>

#include "base/result.h"
#include "db/schema_text.h"  // normalized_sql, which the schema check compares with
#include "db/sqlite.h"

namespace tamolu::db {

inline constexpr const char* kNotTamoluDatabase = "The chosen file is not a Tamolu database";

// The staged copy, checked whole and brought to the current schema: every
// check below in the order given, the migrations (with foreign keys off,
// as at setup), the file's own indexes and planner statistics dropped, our
// supporting indexes made. Triggers and views are refused before any
// migration runs, so none of them fires even here. The first failure is
// answered; the copy is then to be thrown away.
Status check_and_migrate_staged(Connection& staged);

// SQLite's own integrity check over every page of "main": a damaged page
// anywhere, also in a table nothing reads right away, refuses the file.
Status check_integrity(Connection& conn);

// The text encoding of "main" is UTF-8, the live database's: SQLite can
// neither copy nor attach a file of another encoding into it.
Status check_text_encoding(Connection& conn);

// The tables every database this program has written has, at any schema
// version; a file without them is not ours.
Status check_own_tables(Connection& conn);

// Refuses a file that carries triggers or views: they would run, or be
// read, in the live database after the copy. Checked before the staged copy
// is migrated, so none of them runs even there.
Status check_no_own_objects(Connection& conn);

// Indexes are not part of the schema history: the supporting indexes of
// this build or an older one, or anyone's. Drops every index of `conn`
// that is neither part of `history` (the index names a fresh database has
// after the migrations alone) nor one of `support` (name to CREATE text)
// with that same text; `ensure_support_indexes` then makes the missing
// ones. A file is never judged by its indexes.
Status drop_other_indexes(Connection& conn, const std::map<std::string, std::string>& history,
                          const std::map<std::string, std::string>& support);

// Planner statistics (ANALYZE) hold none of the data; a file's own could
// steer every query onto a slow plan. Their tables are dropped, as a fresh
// database has none.
Status clear_statistics(Connection& conn);

// After the migrations: the tables, their columns, types, keys, foreign
// keys and indexes must be exactly those of a fresh database at the same
// migrations (`reference`), with no object of the file's own beside them.
// Each table's CREATE text must equal the fresh one's once white space,
// comments, letter case outside literals and the quoting of names are
// set aside: CHECK, COLLATE, ON CONFLICT and generated columns show only
// there. The indexes named in `ignored_indexes` (the supporting ones) are
// left out on both sides.
Status check_same_schema(Connection& conn, Connection& reference,
                         const std::set<std::string>& ignored_indexes = {});

// Every stored value fits its column as the program reads it: integers for
// ids, flags and counts, text for texts, instants that the stored-instant
// format reads, days of the "%F" shape; NULL only in a column that may be
// NULL. `reference` gives the columns' declared types (a fresh database at
// the same migrations).
Status check_stored_types(Connection& conn, Connection& reference);

// Every keyword text passes the rule every stored keyword passes (not
// blank, not longer than kMaxKeywordBytes): the matcher is built from all
// of them at every start.
Status check_keyword_texts(Connection& conn);

// Every row refers only to rows that exist (PRAGMA foreign_key_check).
Status check_foreign_keys(Connection& conn);

}  // namespace tamolu::db
