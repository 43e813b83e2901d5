// Re-matching of past activity: every stored trigger classified again with
// the current matcher, its keyword links and the per-day totals booked anew.
//
// Holds the connection for the whole run, all of it one transaction. The
// command thread reads every trigger once, in id order, and hands the rows'
// bytes in chunks to worker threads, which read the texts and dates, match
// them and add up the day totals on their own; then the links and marks are
// brought to what the matcher says (writing only the rows that change, many
// rows to a statement) and the day totals are replaced. Every trigger ends
// up either linked to its keyword or marked uncategorized; the day totals
// follow the tracker's day rule (db/day_split.h): keywords and their
// categories for linked triggers, Uncategorized (0) for marked ones, Focus
// (1) for focused ones, so re-matching what the tracker wrote with the same
// keywords changes no total. A failure (a database error, a worker that
// throws) rolls everything back: the data is as before, no transaction is
// left open. Focus marks are never touched.
#pragma once

#include <cstdint>
#include <functional>

#include "base/result.h"

namespace tamolu {
struct App;
}

namespace tamolu::matcher {

struct RematchOptions {
  // Worker threads; 0: one per processor this process may run on.
  unsigned workers = 0;
  // Rows handed to a worker at a time.
  int64_t chunk_rows = 4096;
  // Called on a worker for each trigger before it is matched; for tests that
  // need a worker to fail.
  std::function<void(int64_t trigger_id)> before_match;
};

Status match_past_triggers(App& app, const RematchOptions& options = {});

}  // namespace tamolu::matcher
