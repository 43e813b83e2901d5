// The paged lists' arithmetic (select_paging.h). Pure; no lock.
#include "commands/select_paging.h"

#include <algorithm>

#include "commands/select_records.h"

namespace tamolu::commands::select_support {

Result<PageArgs> read_page_args(const Args& args) {
  TRY_ASSIGN(int64_t current_page, args.i64("currentPage"));
  TRY_ASSIGN(int64_t limit, args.i64("limit"));
  TRY(check_limit(limit));
  return PageArgs{current_page, limit};
}

NearerEnd nearer_end(int64_t rows, int64_t offset, int64_t limit) {
  offset = std::max<int64_t>(offset, 0);
  if (offset >= rows || limit <= 0) return {false, 0, 0};
  const int64_t taken = std::min(limit, rows - offset);
  const int64_t after = rows - offset - taken;  // rows older than the page
  if (offset <= after) return {false, taken, offset};
  return {true, taken, after};
}

}  // namespace tamolu::commands::select_support
