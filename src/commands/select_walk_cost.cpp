// The walk-or-sort rules (select_walk_cost.h). Pure; no lock.
#include "commands/select_walk_cost.h"

#include <cstdint>

namespace tamolu::commands::select_support {

bool dense_enough(int64_t listed, int64_t walked) {
  int64_t reach = 0;
  return listed > 0 && (__builtin_mul_overflow(listed, kWalkedPerListed, &reach) || reach >= walked);
}

int64_t walk_budget(int64_t rows) {
  int64_t budget = 0;
  return __builtin_mul_overflow(rows, kWalkedPerSorted, &budget) ? INT64_MAX : budget;
}

}  // namespace tamolu::commands::select_support
