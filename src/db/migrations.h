// The schema migrations compiled into the program, the list built from
// them, and the runner that applies the pending ones.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "db/sqlite.h"

namespace tamolu::db {

// One entry of the embedded folder tree; paths are relative to migrations/
// with "/" between components ("1-init", "1-init/up.sql").
struct EmbeddedEntry {
  std::string path;
  bool is_folder = false;
  std::string contents;                 // files only
  std::vector<EmbeddedEntry> entries;   // folders only, sorted by name
};

// The tree generated at build time from migrations/, root entries sorted by
// name as text.
const std::vector<EmbeddedEntry>& embedded_migrations();

struct Migration {
  std::string up;
  std::string down;  // empty: none
  std::string label;
  bool foreign_key_check = false;
};

// Builds the ordered list (position k holds id k + 1) or answers the first
// check that fails. Pure: reads only the tree.
Result<std::vector<Migration>> build_migration_list(const std::vector<EmbeddedEntry>& root);

// Applies the migrations beyond the file's user version in one transaction
// and leaves the user version at the list's length; any failure rolls the
// whole run back. A file at a higher version than the list is refused and
// left untouched.
Status run_migrations(Connection& conn, const std::vector<Migration>& list);

inline constexpr int64_t kSchemaVersion = 21;

}  // namespace tamolu::db
