#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tamolu::matcher {

// What the matcher knows of one enabled keyword.
struct KeywordEntry {
  int64_t id = 0;
  std::optional<bool> is_productive;
  std::vector<std::pair<int64_t, std::string>> categories;  // (id, name)
};

// Key: the keyword's text with A-Z folded to a-z (fold_ascii).
using KeywordMap = std::unordered_map<std::string, KeywordEntry>;

}  // namespace tamolu::matcher
