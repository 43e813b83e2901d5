// A set of row ids as a bitmap over their range: cheap to test, count and
// walk from the top, and small while the ids are not spread far apart (a
// million ids in a row take 125 KB).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/result.h"

namespace tamolu::db {

struct IdBits {
  int64_t low = 0;  // the id of bit 0
  std::vector<uint64_t> words;
  int64_t members = 0;

  bool has(int64_t id) const {
    if (id < low) return false;
    const uint64_t at = offset_of(id);
    return at / 64 < words.size() && (words[at / 64] >> (at % 64) & 1);
  }

  // Adds or removes `id`, which must lie at or above `low`; the bitmap grows
  // to hold it.
  void set(int64_t id, bool present) {
    const uint64_t at = offset_of(id);
    if (at / 64 >= words.size()) {
      if (!present) return;
      words.resize(at / 64 + 1, 0);
    }
    uint64_t& word = words[at / 64];
    const uint64_t bit = uint64_t{1} << (at % 64);
    if (((word & bit) != 0) == present) return;
    word ^= bit;
    members += present ? 1 : -1;
  }

  // The members within [from, to].
  int64_t count_within(int64_t from, int64_t to) const {
    uint64_t first, last;
    if (!bits_within(from, to, first, last)) return 0;
    int64_t n = 0;
    for (uint64_t w = first / 64; w <= last / 64; ++w)
      n += __builtin_popcountll(word_within(w, first, last));
    return n;
  }

  // The lowest and highest member; false when there is none.
  bool bounds(int64_t& lowest, int64_t& highest) const {
    size_t w = 0;
    while (w < words.size() && words[w] == 0) ++w;
    if (w == words.size()) return false;
    lowest = id_of(w, __builtin_ctzll(words[w]));
    size_t top = words.size() - 1;
    while (words[top] == 0) --top;
    highest = id_of(top, 63 - __builtin_clzll(words[top]));
    return true;
  }

  // The nearest member below `id` and above it; false when there is none.
  bool member_before(int64_t id, int64_t& found) const {
    if (id <= low || words.empty()) return false;
    uint64_t at = std::min<uint64_t>(offset_of(id) - 1, words.size() * 64 - 1);
    for (uint64_t w = at / 64 + 1; w-- > 0;) {
      uint64_t word = words[w];
      if (w == at / 64 && at % 64 != 63) word &= (uint64_t{2} << (at % 64)) - 1;
      if (word) {
        found = id_of(w, 63 - __builtin_clzll(word));
        return true;
      }
    }
    return false;
  }
  bool member_after(int64_t id, int64_t& found) const {
    if (id < low) return member_at_or_after(0, found);
    if (offset_of(id) >= words.size() * 64) return false;
    return member_at_or_after(offset_of(id) + 1, found);
  }

  // Keeps only the members that `other` holds too.
  void keep_shared(const IdBits& other) {
    members = 0;
    for (size_t w = 0; w < words.size(); ++w) {
      words[w] &= other.word_at(id_of(w, 0));
      members += __builtin_popcountll(words[w]);
    }
  }

  // Calls visit(id) for the members within [from, to], highest first,
  // after passing over the first `skip` of them, until visit answers false.
  template <class F>
  Status descending(int64_t from, int64_t to, int64_t skip, F&& visit) const {
    uint64_t first, last;
    if (!bits_within(from, to, first, last)) return {};
    for (uint64_t w = last / 64 + 1; w-- > first / 64;) {
      uint64_t word = word_within(w, first, last);
      const int in_word = __builtin_popcountll(word);
      if (skip >= in_word) {
        skip -= in_word;
        continue;
      }
      while (word) {
        const int bit = 63 - __builtin_clzll(word);
        word &= ~(uint64_t{1} << bit);
        if (skip > 0) {
          --skip;
          continue;
        }
        TRY_ASSIGN(bool more, visit(id_of(w, bit)));
        if (!more) return {};
      }
    }
    return {};
  }

 private:
  uint64_t offset_of(int64_t id) const {
    return static_cast<uint64_t>(id) - static_cast<uint64_t>(low);
  }
  int64_t id_of(uint64_t w, int bit) const {
    return static_cast<int64_t>(static_cast<uint64_t>(low) + w * 64 + static_cast<uint64_t>(bit));
  }
  bool member_at_or_after(uint64_t at, int64_t& found) const {
    for (uint64_t w = at / 64; w < words.size(); ++w) {
      uint64_t word = words[w];
      if (w == at / 64) word &= ~uint64_t{0} << (at % 64);
      if (word) {
        found = id_of(w, __builtin_ctzll(word));
        return true;
      }
    }
    return false;
  }
  // The bits of the 64 ids from `first` on (an id past the top of 64 bits
  // wraps round and reads as absent).
  uint64_t word_at(int64_t first) const {
    if (words.empty()) return 0;
    const uint64_t span = words.size() * 64;
    const uint64_t at = offset_of(first);
    uint64_t out = 0;
    if (at < span) {
      out = words[at / 64] >> (at % 64);
      if (at % 64 && at / 64 + 1 < words.size()) out |= words[at / 64 + 1] << (64 - at % 64);
    } else if (-at < 64) {  // `first` just below low: the first ids sit higher in the word
      const uint64_t shift = -at;
      out = words[0] << shift;
    }
    return out;
  }
  // The bits of the ids within [from, to]; false when there are none.
  bool bits_within(int64_t from, int64_t to, uint64_t& first, uint64_t& last) const {
    if (words.empty() || to < low || from > to) return false;
    const uint64_t top = words.size() * 64 - 1;
    first = from <= low ? 0 : offset_of(from);
    last = std::min<uint64_t>(top, offset_of(to));
    return first <= last;
  }
  uint64_t word_within(uint64_t w, uint64_t first, uint64_t last) const {
    uint64_t word = words[w];
    if (w == last / 64 && last % 64 != 63) word &= (uint64_t{2} << (last % 64)) - 1;
    if (w == first / 64) word &= ~uint64_t{0} << (first % 64);
    return word;
  }
};

}  // namespace tamolu::db
