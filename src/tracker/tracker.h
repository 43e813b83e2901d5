// The tracker: turns window samples into stored spans with their keyword
// match, focus mark and per-day totals.
#pragma once

#include <cstdint>
#include <vector>

#include "app/result.h"
#include "app/tracker_channel.h"

namespace tamolu {
struct App;
}

namespace tamolu::tracker {

// 1 a productive keyword was hit, 0 an unproductive one (and no productive
// one), 2 neither.
using Productivity = uint8_t;

struct TrackerState {
  WindowRecord current;
  Productivity productivity = 2;
  std::vector<int64_t> kept_keyword_ids;
  std::vector<int64_t> kept_category_ids;
};

// The start state, also the state after Resume: no texts, both dates `now`.
TrackerState start_state(db::Instant now);

// Takes one message from the app's tracker channel and handles it.
Status run_tracker_step(App& app, TrackerState& state);

// The thread body: steps forever; a failed step is written to standard
// error ("Error from Tracker Thread: ...") and the loop goes on.
[[noreturn]] void run_tracker(App& app);

}  // namespace tamolu::tracker
