#include "platforms/idle_rule.h"

#include "platforms/sample_rule.h"

namespace tamolu::platform {

IdleCheck check_idle(uint64_t counter, uint64_t system_idle) {
  uint64_t delta = system_idle > counter ? system_idle - counter : 0;
  if (delta < 5) return IdleCheck{0, true, false};
  uint64_t sum;
  if (__builtin_add_overflow(counter, delta, &sum)) sum = UINT64_MAX;
  if (sum >= kIdleThresholdSeconds) return IdleCheck{sum, true, true};
  return IdleCheck{sum, false, false};
}

}  // namespace tamolu::platform
