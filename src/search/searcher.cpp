// The searcher's scan (searcher.h): the automaton's rows walked over a
// text, read only, so any number of threads may scan one automaton at the
// same time. Its layout is described in searcher_impl.h, its building in
// searcher_build.cpp.
//
// Leftmost-longest: the state after a byte is the longest suffix of the text
// read so far (since `from`) that is a prefix of some pattern, so
// `pos - depth(state)` is the earliest start of any match still in progress.
// When a first match is seen it becomes the candidate, and the scan goes on
// only while some match in progress could start at or before the
// candidate's start; a match ending later replaces the candidate when it
// starts further left, or at the same start (it is then longer).
//
// The start-state prefilter skips bytes that can start no match. It pays
// only when such bytes are common in window titles; for a catalogue whose
// keywords start with most letters, staying in the root's row is faster
// than leaving the automaton for a skip loop, so it is then left off.
#include "search/searcher.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "search/searcher_impl.h"

namespace tamolu::matcher {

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
    auto hits = [&](size_t at) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      __m128i eq = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)),
                                _mm_cmpeq_epi8(v, c));
      return static_cast<unsigned>(_mm_movemask_epi8(eq));
    };
    while (i + 16 <= n) {
      if (unsigned mask = hits(i)) return i + static_cast<size_t>(__builtin_ctz(mask));
      i += 16;
    }
    // The tail: the last 16 bytes, without those already looked at.
    if (i < n && n >= 16) {
      const unsigned mask = hits(n - 16) >> (16 - (n - i));
      return mask ? i + static_cast<size_t>(__builtin_ctz(mask)) : n;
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

template <class T, bool kPrefilter>
std::optional<Match> Searcher::Impl::scan(const T* d, const uint8_t* p, size_t i,
                                          size_t n) const {
  const uint32_t mm = match_min;
  uint32_t s = 0;
  for (;;) {
    // The hot loop: shallow states that end no match.
    if (s < mm) {
      size_t t = s;  // a full-width index: no zero-extension in the load chain
      do {
        if (kPrefilter && t == 0) i = skip(p, i, n);
        if (i >= n) return std::nullopt;
        // The byte's column is found off the chain of dependent loads, so
        // the state feeds the next load directly as its index, with no add
        // in between: that add would be a cycle more per byte.
        const T* column = d + cls[p[i]];
#if defined(__GNUC__)
        asm("" : "+r"(column));  // keeps the compiler from folding it back into one index
#endif
        t = column[t];
        ++i;
      } while (t < mm);
      s = resolve(static_cast<uint32_t>(t));
    }
    if (out_of(d, s) != 0) break;
    // A sparse state that ends no match.
    if (i >= n) return std::nullopt;
    s = step(d, s, cls[p[i]]);
    ++i;
  }

  size_t best_start = i - out_of(d, s);
  size_t best_end = i;
  while (i < n) {
    s = step(d, s, cls[p[i]]);
    ++i;
    if (i - depth_of(d, s) > best_start) break;  // nothing in progress starts early enough
    if (const uint32_t len = out_of(d, s); len != 0 && i - len <= best_start) {
      best_start = i - len;
      best_end = i;
    }
  }
  return Match{best_start, best_end};
}

std::optional<Match> Searcher::Impl::find(std::string_view hay, size_t from) const {
  if (patterns == 0 || from >= hay.size()) return std::nullopt;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(hay.data());
  const size_t n = hay.size();
  if (wide)
    return prefilter ? scan<uint32_t, true>(dense32.data(), p, from, n)
                     : scan<uint32_t, false>(dense32.data(), p, from, n);
  return prefilter ? scan<uint16_t, true>(dense16.data(), p, from, n)
                   : scan<uint16_t, false>(dense16.data(), p, from, n);
}

std::string fold_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = fold_byte(c);
  return out;
}

Searcher::Searcher() : impl_(std::make_shared<Impl>()) {}

std::optional<Match> Searcher::find(std::string_view hay, size_t from) const {
  return impl_->find(hay, from);
}

size_t Searcher::pattern_count() const { return impl_->patterns; }

size_t Searcher::memory_usage() const {
  const Impl& m = *impl_;
  return sizeof(Impl) + m.dense16.size() * sizeof(uint16_t) + m.dense32.size() * sizeof(uint32_t) +
         m.sparse.size() * sizeof(Impl::Sparse) + m.label.size() + m.first_label.size() +
         m.roots.size() * sizeof(uint32_t);
}

}  // namespace tamolu::matcher