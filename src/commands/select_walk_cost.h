// When a list is paged by walking an index in the list's own order rather
// than by sorting the list's rows: the cost rules the list commands share.
// Pure; no lock, any thread.
#pragma once

#include <cstdint>

namespace tamolu::commands::select_support {

// A list that holds at least one in this many of the rows a walk in its
// order passes is paged by that walk where the range asked is wide.
inline constexpr int64_t kWalkedPerListed = 64;

// Whether a list of `listed` rows among `walked` is paged by the walk.
bool dense_enough(int64_t listed, int64_t walked);

// How many rows a walk in a list's order may pass over per row of the list
// before sorting the list's own rows would have been cheaper: a row passed
// costs an index step and a lookup, a row sorted a lookup and a place in
// SQLite's sorter, about four times as much at a year of data.
inline constexpr int64_t kWalkedPerSorted = 4;

// The rows a walk may pass over for a list of `rows` (saturating).
int64_t walk_budget(int64_t rows);

}  // namespace tamolu::commands::select_support
