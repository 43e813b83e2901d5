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
