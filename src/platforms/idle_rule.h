// The idle watcher's counter rule, shared by every platform's watcher.
#pragma once

#include <cstdint>

namespace tamolu::platform {

struct IdleCheck {
  uint64_t idle_seconds = 0;  // the counter's new value
  bool emit = false;          // whether "idleDetected" is sent this check
  bool idle = false;          // its payload
};

// One check: `counter` is the counter before the check, `system_idle` the
// whole seconds since the last input. Growth of less than 5 seconds since
// the last check counts as input: false is sent and the counter drops to 0.
// Otherwise the counter grows by the growth, and true is sent once it
// reaches 300. Between the two nothing is sent.
IdleCheck check_idle(uint64_t counter, uint64_t system_idle);

// A check at which no idle time can be read (the display is gone, or has no
// screen-saver extension): the user counts as present, as after input. A
// counter kept at its last value could hold the tracker in the idle state
// for good.
inline IdleCheck check_without_idle_time() { return IdleCheck{0, true, false}; }

// Whole seconds since the last input from the milliseconds the system
// reports.
inline uint64_t whole_idle_seconds(uint32_t idle_milliseconds) { return idle_milliseconds / 1000; }

}  // namespace tamolu::platform
