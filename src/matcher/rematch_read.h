// What the re-match reads from the database: the spans, once, in id order
// and in chunks for the workers; the stored links and marks to compare
// with. On the command thread, with the connection locked and the
// re-match's transaction open.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "db/sqlite.h"
#include "matcher/rematch_queue.h"

namespace tamolu::matcher::rematch {

using Link = std::pair<int64_t, int64_t>;  // trigger id, keyword id

// The integers of column 0 of `sql`'s rows, sorted, without duplicates.
Result<std::vector<int64_t>> read_ids(db::Connection& conn, std::string_view sql);

// Every stored link, sorted.
Result<std::vector<Link>> read_links(db::Connection& conn);

// Reads every trigger once, in id order, and queues the rows in chunks of
// `chunk_rows`. A value of the wrong type ends the reading; the rows read
// before it are queued still, so that a date among them that does not read
// is found first. A queue that has failed ends it too, without an error of
// its own (the worker that failed says why).
Status read_triggers(db::Connection& conn, ChunkQueue& queue, size_t chunk_rows);

}  // namespace tamolu::matcher::rematch
