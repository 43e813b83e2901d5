// Straightforward first version: tries every pattern at every position.
// Correct by construction; to be replaced by an automaton with a prefilter.
#include "matcher/searcher.h"

namespace tamolu::matcher {

struct Searcher::Impl {
  std::vector<std::string> patterns;  // folded, non-empty
};

namespace {
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

std::string fold_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

Searcher::Searcher() : impl_(std::make_shared<Impl>()) {}

Result<Searcher> Searcher::build(const std::vector<std::string>& patterns) {
  auto impl = std::make_shared<Impl>();
  for (const auto& p : patterns)
    if (!p.empty()) impl->patterns.push_back(fold_ascii(p));
  return Searcher(std::move(impl));
}

std::optional<Match> Searcher::find(std::string_view hay, size_t from) const {
  for (size_t i = from; i < hay.size(); ++i) {
    size_t best = 0;
    for (const auto& p : impl_->patterns) {
      if (p.size() <= best || i + p.size() > hay.size()) continue;
      bool eq = true;
      for (size_t k = 0; k < p.size() && eq; ++k) eq = lower(hay[i + k]) == p[k];
      if (eq) best = p.size();
    }
    if (best) return Match{i, i + best};
  }
  return std::nullopt;
}

size_t Searcher::pattern_count() const { return impl_->patterns.size(); }

}  // namespace tamolu::matcher
