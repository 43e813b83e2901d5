// The state every part of the native side shares. Exactly one per process,
// created before the shell with placeholders (an in-memory connection,
// searchers that find nothing, an empty map, the flag false); setup puts the
// file connection in and the first matcher rebuild fills the rest.
#pragma once

#include <atomic>

#include "base/guarded.h"
#include "db/sqlite.h"
#include "search/keyword_entry.h"
#include "search/searcher.h"

namespace tamolu {

// Lock order, for every thread that holds more than one of these: the
// matcher's rebuild lock (matcher::rebuild_lock), then `connection`, then
// `url_matcher`, `title_matcher`, `executable_matcher`, then
// `keyword_entries`. Whoever needs a later lock and an earlier one takes the
// earlier first; the tracker matches with the searcher locks alone and lets
// them go before it takes the connection. No lock is held across a network
// call, a dialog or a wait on the user.
struct AppState {
  RwLocked<matcher::KeywordMap> keyword_entries;
  Mutexed<db::Connection> connection;
  RwLocked<matcher::Searcher> url_matcher;
  RwLocked<matcher::Searcher> title_matcher;
  RwLocked<matcher::Searcher> executable_matcher;
  std::atomic<bool> data_collection_flag{false};

  explicit AppState(db::Connection placeholder) : connection(std::move(placeholder)) {}

  // The placeholder state of the entry: a fresh ":memory:" connection.
  static Result<std::unique_ptr<AppState>> create();
};

}  // namespace tamolu
