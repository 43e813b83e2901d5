// The tracker: turns window samples into stored spans with their keyword
// match, focus mark and per-day totals.
//
// The state belongs to the one tracker thread; nothing here is shared
// except through AppState's locks and the app's tracker channel.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/tracker_channel.h"
#include "base/result.h"
#include "db/time_format.h"
#include "tracker/booking.h"

namespace tamolu {
struct App;
}

namespace tamolu::tracker {

// 1 a productive keyword was hit, 0 an unproductive one (and no productive
// one), 2 neither. (Declared in booking.h.)

struct TrackerState {
  WindowRecord current;
  Productivity productivity = 2;
  std::vector<int64_t> kept_keyword_ids;
  std::vector<int64_t> kept_category_ids;
  // The time a Resume restarts the open span at. Window samples carry their
  // own time; tests replace this to inject one.
  std::function<db::Instant()> clock = db::now;
};

// The start state, also the state after Resume: no texts, both dates `now`.
TrackerState start_state(db::Instant now);

// Takes one message from the app's tracker channel and handles it.
//
// A span closes at the time of the sample that closes it. Its rows are
// written in one transaction; when that fails nothing of it stays written,
// the error is answered, and the closing sample still becomes the open span,
// so the failed span is neither kept open nor written a second time.
Status run_tracker_step(App& app, TrackerState& state);

// One turn of the thread's loop: a step whose error is written to standard
// error as "Error from Tracker Thread: <text>" and whose exceptions are
// recorded as panics. Never throws.
void run_tracker_turn(App& app, TrackerState& state);

// The thread body: the start state, then turns forever.
[[noreturn]] void run_tracker(App& app);

}  // namespace tamolu::tracker
