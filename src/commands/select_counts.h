// Counts for the paged lists: one COUNT(*) statement read as an integer.
// Run with the connection locked by the caller, inside the answer's
// snapshot (select_snapshot.h) where the count goes with a page.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "db/sqlite.h"

namespace tamolu::commands::select_support {

// Steps a bound statement once and reads column 0; no row is db::kNoRows.
Result<int64_t> count_rows(db::Statement& s);

// Prepares `sql`, binds `args` and reads its count.
template <class... Args>
Result<int64_t> count_query(db::Connection& conn, std::string_view sql, const Args&... args) {
  TRY_ASSIGN(db::Statement s, conn.prepare(sql));
  TRY(s.bind_all(args...));
  return count_rows(s);
}

// Counts the spans. SQLite counts a table's rows from the pages of its
// smallest index, without stepping its entries.
Result<int64_t> span_count(db::Connection& conn);

}  // namespace tamolu::commands::select_support
