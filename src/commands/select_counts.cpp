// Counts for the paged lists (select_counts.h); the caller holds the
// connection lock.
#include "commands/select_counts.h"

namespace tamolu::commands::select_support {

Result<int64_t> count_rows(db::Statement& s) {
  TRY_ASSIGN(db::StepResult step, s.step());
  if (step == db::StepResult::kDone) return make_error(db::kNoRows);
  return s.get_int64(0);
}

Result<int64_t> span_count(db::Connection& conn) {
  return count_query(conn, "SELECT COUNT(*) FROM triggers;");
}

}  // namespace tamolu::commands::select_support
