// A multi-pattern searcher: ASCII case-insensitive (A-Z match a-z, every
// other byte only itself), leftmost-longest, unanchored. Iterate
// non-overlapping matches by calling find() again from the previous end.
//
// Empty patterns are never built into a searcher: they would match
// everywhere. A Searcher is immutable once built and safe to share between
// threads; copies share one automaton.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tamolu::matcher {

struct Match {
  size_t start = 0;
  size_t end = 0;  // one past the last byte
};

class Searcher {
 public:
  struct Impl;

  // The patterns may hold at most this many bytes in all; a larger pattern
  // list is refused with an error instead of exhausting memory. Memory grows
  // in proportion to the pattern bytes whatever their alphabet: about 20
  // bytes of automaton per pattern byte beyond its dense rows, and under a
  // hundred while it is built.
  static constexpr size_t kMaxPatternBytes = size_t{1} << 24;

  // A searcher that finds nothing.
  Searcher();
  static Result<Searcher> build(const std::vector<std::string>& patterns);

  // The leftmost-longest match that starts at or after `from`.
  std::optional<Match> find(std::string_view haystack, size_t from = 0) const;
  // The number of non-empty patterns it was built from, duplicates included.
  size_t pattern_count() const;
  // Bytes held by the automaton's tables.
  size_t memory_usage() const;

 private:
  explicit Searcher(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
};

// ASCII-only lower-casing: the key folding of the keyword map.
std::string fold_ascii(std::string_view text);

}  // namespace tamolu::matcher
