// A re-match worker: matches the chunks it pops and adds up the day totals
// of what it matched, in totals of its own. It holds no connection lock;
// it read-locks the searchers and the keyword map (in the lock order url,
// title, executable, map) a batch of triggers at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "matcher/rematch.h"
#include "matcher/rematch_queue.h"

namespace tamolu {
struct AppState;
}

namespace tamolu::matcher::rematch {

// A day total's owner and day. Keyword ids and category ids are apart.
struct TotalKey {
  bool keyword = false;
  int64_t owner = 0;
  std::string day;
  bool operator==(const TotalKey&) const = default;
  bool operator<(const TotalKey& o) const {
    return std::tie(keyword, owner, day) < std::tie(o.keyword, o.owner, o.day);
  }
};
struct TotalKeyHash {
  size_t operator()(const TotalKey& k) const {
    return std::hash<std::string>()(k.day) ^ (std::hash<int64_t>()(k.owner) * 0x9e3779b97f4a7c15ULL) ^
           static_cast<size_t>(k.keyword);
  }
};
// A key is present once anything was booked on it, even 0 seconds: the
// tracker's upsert writes such a row too.
using Totals = std::unordered_map<TotalKey, int64_t, TotalKeyHash>;

// Matches the chunks popped from `queue` until it is finished or fails, and
// adds their day totals to `totals`: each span's seconds split into local
// days by the tracker's day split (db/day_split.h), booked to its keyword
// and the keyword's categories, or to Uncategorized (0) when nothing
// matches, and to Focus (1) as well when its id is in `focused` (sorted).
void match_chunks(AppState& state, ChunkQueue& queue, const std::vector<int64_t>& focused,
                  const RematchOptions& options, Totals& totals);

}  // namespace tamolu::matcher::rematch
