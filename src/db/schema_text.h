// SQL text of schema objects: a name quoted for pasting into a statement
// that cannot bind it (a pragma's argument, a DROP), and CREATE texts
// brought to one form so that two texts SQLite reads alike compare equal.
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tamolu::db {

// `name` as a quoted SQL identifier ("a""b" for a"b).
std::string quoted_name(const std::string& name);

// A CREATE text with white space and comments reduced, names unquoted and
// everything outside string literals in lower case, so that two texts
// SQLite reads alike compare equal.
std::string normalized_sql(std::string_view sql);

}  // namespace tamolu::db
