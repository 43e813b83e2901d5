// Re-matching of past activity: every stored trigger classified again with
// the current matcher, its keyword links and the per-day totals booked anew.
//
// Holds the connection for the whole run; worker threads match while this
// thread writes. The result never loses time and never leaves a trigger
// neither linked nor marked uncategorized:
//   - a first transaction clears the links and all day totals, marks every
//     trigger uncategorized and books the Uncategorized (0) and Focus (1)
//     totals by the tracker's day rule;
//   - then page by page, one transaction each, every trigger that matches a
//     keyword loses its mark (and its Uncategorized seconds) and gets its
//     link and its keyword and category totals.
// Each commit leaves a consistent database, so a failure (a database error,
// a worker that throws) rolls back only the page in progress, answers the
// error and leaves no transaction open. Focus marks are never touched.
#pragma once

#include <cstdint>
#include <functional>

#include "app/result.h"

namespace tamolu {
struct App;
}

namespace tamolu::matcher {

struct RematchOptions {
  // Worker threads per page; 0: one per processor (at least one).
  unsigned workers = 0;
  // A page holds this many triggers, or the count divided by the workers
  // when that is larger.
  int64_t min_page_rows = 50000;
  // Called on a worker for each trigger before it is matched; for tests that
  // need a worker to fail.
  std::function<void(int64_t trigger_id)> before_match;
};

Status match_past_triggers(App& app, const RematchOptions& options = {});

}  // namespace tamolu::matcher
