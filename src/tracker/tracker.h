// The tracker: turns window samples into stored spans with their keyword
// match, focus mark and per-day totals.
//
// The state belongs to the one tracker thread; nothing here is shared
// except through AppState's locks and the app's tracker channel.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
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

// A closed span with everything its rows need, until the database takes it.
struct ClosedSpan {
  WindowRecord span;
  bool focused = false;
  std::vector<int64_t> keyword_ids;
  std::vector<int64_t> category_ids;
  // The data it was matched against (App::data_generation).
  uint64_t generation = 0;
};

// At most this many closed spans wait for a database that cannot take them
// (hours of switching windows); past it the oldest is given up.
inline constexpr size_t kBacklogLimit = 10000;

// How often spans that wait are offered to the database again.
inline constexpr std::chrono::milliseconds kRetryInterval{1000};

struct TrackerState {
  WindowRecord current;
  Productivity productivity = 2;
  std::vector<int64_t> kept_keyword_ids;
  std::vector<int64_t> kept_category_ids;
  // The data the open span's match belongs to.
  uint64_t generation = 0;
  // Closed spans the database has not taken yet, oldest first.
  std::deque<ClosedSpan> backlog;
  // Spans given up because the backlog was full, since recording was last
  // held up; and why the database refuses them ("" while all is stored).
  uint64_t dropped = 0;
  std::string held_up_reason;
  // When the waiting spans are offered to the database next.
  std::chrono::steady_clock::time_point next_retry{};
  // After Finish: the program is ending and nothing more is booked.
  bool finished = false;
  // The clocks a Resume or a Finish closes and restarts the open span with.
  // Window samples carry their own times; tests replace these.
  std::function<db::Instant()> clock = db::now;
  std::function<std::chrono::steady_clock::time_point()> steady_clock =
      std::chrono::steady_clock::now;
};

// The start state, also the state after Resume: no texts, both dates `now`.
TrackerState start_state(db::Instant now);

// Takes one message from the app's tracker channel and handles it; while
// spans wait to be stored, waits at most kRetryInterval for one and offers
// them to the database again either way.
//
// A span closes at the time of the sample that closes it, but never later
// than the monotonic clock allows: a jump of the wall clock is not time
// spent. Its rows are written in one transaction, without waiting on
// another program's lock; when that fails for a passing reason (a lock, a
// full or read-only disk) the span waits in the backlog, in order, and the
// window is told that recording is held up ("recordingHeldUp"); any other
// failure gives the span up and is answered.
Status run_tracker_step(App& app, TrackerState& state);

// One turn of the thread's loop: a step whose error is written to standard
// error as "Error from Tracker Thread: <text>" and whose exceptions are
// recorded as panics. Never throws.
void run_tracker_turn(App& app, TrackerState& state);

// The thread body: the start state, then turns forever.
[[noreturn]] void run_tracker(App& app);

// Any thread: asks the tracker thread to store the open span, closed now,
// and every span still waiting, and waits for that at most `bound`. Answers
// at once when no tracker thread runs. For the program's ordinary ends.
void finish_tracking(App& app, std::chrono::milliseconds bound);

}  // namespace tamolu::tracker
