// Reloading the matcher from the database and choosing a span's keyword.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "search/keyword_entry.h"
#include "search/searcher.h"

namespace tamolu {
struct App;
struct AppState;
}

namespace tamolu::db {
class Connection;
}

namespace tamolu::matcher {

// Reloads the keyword map and the three searchers from the enabled keywords;
// the connection is locked only while they are read, not while the searchers
// are built.
// The new map and searchers are built first and swapped in under the write
// locks, so a failed rebuild leaves the previous matcher whole. The caller
// must hold none of the connection, searcher or map locks.
Status rebuild_matcher(App& app);

// A matcher read from a database and not yet in use: what an import builds
// from its staged copy, so that the copy over the live file is followed by
// a swap that cannot fail.
struct BuiltMatcher {
  KeywordMap entries;
  Searcher url, title, executable;
};

// Reads the enabled keywords of `conn` and builds the searchers.
Result<BuiltMatcher> build_matcher(db::Connection& conn);

// Swaps `built` in under the searcher and map write locks. The caller may
// hold the connection lock (it comes first in the lock order) and must
// hold none of the others.
void install_matcher(AppState& state, BuiltMatcher built);

// Held by a rebuild from its first read to its swap. Whoever swaps in a
// matcher of its own (an import) takes it before the connection lock, so a
// rebuild that read the data before never swaps in over it.
std::mutex& rebuild_lock();

struct Haystack {
  const std::optional<std::string>* text;  // absent texts are skipped
  const Searcher* searcher;
};

// Called for every hit that resolves to an entry, in search order.
using HitHook = std::function<void(const KeywordEntry&)>;

// The first productive keyword found, or else the first keyword found at all.
// A hit whose folded text has no entry ends the search of its haystack.
std::optional<KeywordEntry> choose_keyword(const std::vector<Haystack>& haystacks,
                                           const KeywordMap& entries, const HitHook& on_hit = {});

// The same choice without copying the entry: the answer points into
// `entries` and is valid while the caller holds the map's read lock.
const KeywordEntry* choose_keyword_entry(std::span<const Haystack> haystacks,
                                         const KeywordMap& entries, const HitHook& on_hit = {});

}  // namespace tamolu::matcher
