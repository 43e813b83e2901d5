// The paged lists' arithmetic: the page asked, and where a page is read
// from (the nearer end of its list). Pure; no lock, any thread.
#pragma once

#include <cstdint>

#include "base/result.h"
#include "commands/commands.h"

namespace tamolu::commands::select_support {

// A paged list's page number and its checked size.
struct PageArgs {
  int64_t current_page, limit;
};

// "currentPage" and "limit", the limit checked (check_limit).
Result<PageArgs> read_page_args(const Args& args);

// A page read from the nearer end of its list. The list is newest first and
// `rows` long; the page is the `limit` rows after `offset` (a negative one
// counts as 0, as the database reads it). Past the middle, the same rows are
// the `limit` after `offset` counted from the oldest end, read in the
// reverse order and turned round; a page that starts near the end of a long
// list then passes over a few rows instead of most of them. The plain count
// is the length of the list the page statement walks: the schema's foreign
// keys and the import's checks keep every link and mark naming a span.
struct NearerEnd {
  bool from_oldest = false;
  int64_t limit = 0, offset = 0;
};

NearerEnd nearer_end(int64_t rows, int64_t offset, int64_t limit);

}  // namespace tamolu::commands::select_support
