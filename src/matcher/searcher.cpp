// An Aho-Corasick automaton compiled to a dense DFA over byte classes, with
// leftmost-longest reporting and a start-byte prefilter.
//
// Byte classes: every byte that occurs in no pattern shares class 0, each
// other byte (after folding A-Z to a-z) gets a class of its own, and an
// upper-case letter shares the class of its lower-case form. That is where
// the case-insensitivity lives: the scan never folds a byte itself.
//
// Leftmost-longest on top of a plain DFA: the state after a byte is the
// longest suffix of the text read so far (since `from`) that is a prefix of
// some pattern, so `pos - depth(state)` is the earliest start of any match
// still in progress. When a first match is seen it becomes the candidate, and
// the scan goes on only while some match in progress could start at or
// before the candidate's start; a match ending later replaces the candidate
// when it starts further left, or at the same start (it is then longer).
//
// State ids are premultiplied by the stride (a power of two at least the
// number of classes), so a transition is one load, and the states that end a
// match are numbered last, so "is this a match" is one comparison.
#include "matcher/searcher.h"

#include <cstdint>
#include <cstring>
#include <deque>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tamolu::matcher {

namespace {

inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

struct Searcher::Impl {
  size_t patterns = 0;  // non-empty patterns built in, duplicates included
  uint8_t cls[256] = {};
  uint32_t shift = 0;  // log2 of the stride
  std::vector<uint32_t> delta;    // [state id + class] -> state id (premultiplied)
  std::vector<uint32_t> depth;    // per state index: length of the prefix it stands for
  std::vector<uint32_t> out_len;  // per state index: longest pattern ending here, 0 if none
  uint32_t match_min = 0;         // state ids at or above this end a match

  // Prefilter for the root state: bytes that can start a match.
  bool start[256] = {};
  int start_count = 0;
  uint8_t start_bytes[3] = {};

  size_t skip(const uint8_t* p, size_t i, size_t n) const;
  std::optional<Match> find(std::string_view hay, size_t from) const;
};

// The first position at or after i whose byte can start a match, or n.
size_t Searcher::Impl::skip(const uint8_t* p, size_t i, size_t n) const {
  if (start_count == 1) {
    const void* hit = std::memchr(p + i, start_bytes[0], n - i);
    return hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - p) : n;
  }
#if defined(__SSE2__)
  if (start_count <= 3) {
    const __m128i a = _mm_set1_epi8(static_cast<char>(start_bytes[0]));
    const __m128i b = _mm_set1_epi8(static_cast<char>(start_bytes[1]));
    const __m128i c = _mm_set1_epi8(static_cast<char>(start_bytes[start_count - 1]));
    while (i + 16 <= n) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      __m128i eq = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)),
                                _mm_cmpeq_epi8(v, c));
      int mask = _mm_movemask_epi8(eq);
      if (mask) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
      i += 16;
    }
  }
#endif
  while (i + 4 <= n) {
    if (start[p[i]]) return i;
    if (start[p[i + 1]]) return i + 1;
    if (start[p[i + 2]]) return i + 2;
    if (start[p[i + 3]]) return i + 3;
    i += 4;
  }
  while (i < n && !start[p[i]]) ++i;
  return i;
}

std::optional<Match> Searcher::Impl::find(std::string_view hay, size_t from) const {
  if (patterns == 0 || from >= hay.size()) return std::nullopt;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(hay.data());
  const size_t n = hay.size();
  const uint32_t* d = delta.data();
  size_t i = from;
  uint32_t s = 0;
  for (;;) {
    if (s == 0) {
      i = skip(p, i, n);
      if (i >= n) return std::nullopt;
    }
    s = d[s + cls[p[i]]];
    ++i;
    if (s >= match_min) break;
    if (i >= n) return std::nullopt;
  }

  size_t best_start = i - out_len[s >> shift];
  size_t best_end = i;
  while (i < n) {
    s = d[s + cls[p[i]]];
    ++i;
    const uint32_t index = s >> shift;
    if (i - depth[index] > best_start) break;  // nothing in progress starts early enough
    if (s >= match_min) {
      const size_t st = i - out_len[index];
      if (st <= best_start) {
        best_start = st;
        best_end = i;
      }
    }
  }
  return Match{best_start, best_end};
}

std::string fold_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

Searcher::Searcher() : impl_(std::make_shared<Impl>()) {}

Result<Searcher> Searcher::build(const std::vector<std::string>& patterns) {
  auto impl = std::make_shared<Impl>();
  const auto too_large = [] {
    return make_error("the keyword automaton exceeds its size limit");
  };

  // Byte classes over the folded pattern bytes.
  bool used[256] = {};
  size_t total_bytes = 0;
  for (const auto& pattern : patterns) {
    if (pattern.empty()) continue;
    ++impl->patterns;
    total_bytes += pattern.size();
    for (char c : pattern) used[static_cast<uint8_t>(lower(c))] = true;
  }
  if (impl->patterns == 0) return Searcher(std::move(impl));
  uint32_t classes = 1;
  for (int b = 0; b < 256; ++b)
    if (used[b]) impl->cls[b] = static_cast<uint8_t>(classes++);
  for (int b = 'A'; b <= 'Z'; ++b) impl->cls[b] = impl->cls[b + 32];
  uint32_t stride = 1;
  while (stride < classes) {
    stride <<= 1;
    ++impl->shift;
  }
  if (total_bytes + 1 > kMaxTransitions / stride) return too_large();

  // The trie, as a dense table of child indexes (0: no child; the root is
  // never anyone's child).
  std::vector<uint32_t> table(stride);
  std::vector<uint32_t> depth(1, 0);
  std::vector<uint8_t> terminal(1, 0);
  for (const auto& pattern : patterns) {
    if (pattern.empty()) continue;
    uint32_t node = 0;
    for (char c : pattern) {
      const uint32_t k = impl->cls[static_cast<uint8_t>(c)];
      uint32_t& child = table[(size_t{node} << impl->shift) + k];
      if (child == 0) {
        const uint32_t fresh = static_cast<uint32_t>(depth.size());
        child = fresh;  // before the resize below invalidates the reference
        depth.push_back(depth[node] + 1);
        terminal.push_back(0);
        table.resize(table.size() + stride, 0);
      }
      node = table[(size_t{node} << impl->shift) + k];
    }
    terminal[node] = 1;
  }
  const size_t states = depth.size();

  // Failure links in breadth-first order turn the trie into the DFA in place:
  // a missing child becomes the transition of the failure state.
  std::vector<uint32_t> fail(states, 0);
  std::vector<uint32_t> out_len(states, 0);
  std::deque<uint32_t> queue;
  for (uint32_t k = 0; k < classes; ++k)
    if (uint32_t child = table[k]) queue.push_back(child);
  while (!queue.empty()) {
    const uint32_t u = queue.front();
    queue.pop_front();
    out_len[u] = terminal[u] ? depth[u] : out_len[fail[u]];
    const size_t row = size_t{u} << impl->shift;
    const size_t fail_row = size_t{fail[u]} << impl->shift;
    for (uint32_t k = 0; k < classes; ++k) {
      if (uint32_t v = table[row + k]) {
        fail[v] = table[fail_row + k];
        queue.push_back(v);
      } else {
        table[row + k] = table[fail_row + k];
      }
    }
  }

  // Renumber: states that end no match first (the root stays 0), then the
  // match states; ids premultiplied by the stride.
  std::vector<uint32_t> index_of(states);
  uint32_t next = 0;
  for (size_t u = 0; u < states; ++u)
    if (out_len[u] == 0) index_of[u] = next++;
  const uint32_t first_match = next;
  for (size_t u = 0; u < states; ++u)
    if (out_len[u] != 0) index_of[u] = next++;
  impl->match_min = first_match << impl->shift;
  impl->delta.assign(states * stride, 0);
  impl->depth.assign(states, 0);
  impl->out_len.assign(states, 0);
  for (size_t u = 0; u < states; ++u) {
    const size_t row = size_t{index_of[u]} << impl->shift;
    for (uint32_t k = 0; k < classes; ++k)
      impl->delta[row + k] = index_of[table[(u << impl->shift) + k]] << impl->shift;
    impl->depth[index_of[u]] = depth[u];
    impl->out_len[index_of[u]] = out_len[u];
  }

  for (int b = 0; b < 256; ++b) {
    if (impl->delta[impl->cls[b]] == 0) continue;
    impl->start[b] = true;
    if (impl->start_count < 3) impl->start_bytes[impl->start_count] = static_cast<uint8_t>(b);
    ++impl->start_count;
  }
  return Searcher(std::move(impl));
}

std::optional<Match> Searcher::find(std::string_view hay, size_t from) const {
  return impl_->find(hay, from);
}

size_t Searcher::pattern_count() const { return impl_->patterns; }

size_t Searcher::memory_usage() const {
  return sizeof(Impl) + (impl_->delta.size() + impl_->depth.size() + impl_->out_len.size()) *
                            sizeof(uint32_t);
}

}  // namespace tamolu::matcher
