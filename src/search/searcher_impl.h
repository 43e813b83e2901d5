// The searcher's automaton (Searcher::Impl): an Aho-Corasick automaton with
// leftmost-longest reporting, kept small: dense, fully resolved rows for
// the states that text visits all the time, and a compact sparse form for
// the others, which only the bytes of a pattern in progress reach. Built
// once by searcher_build.cpp, then only read (searcher.cpp), so any number
// of threads may scan one at the same time; nothing here locks.
//
// Byte classes: every byte that occurs in no pattern shares class 0, each
// other byte (after folding A-Z to a-z) gets a class of its own, and an
// upper-case letter shares the class of its lower-case form. That is where
// the case-insensitivity lives: the scan never folds a byte itself.
//
// Dense states have a row of one state id per class plus their depth and
// longest match, and ids are premultiplied by the row's width, so a
// transition is one load. Which states get a row is decided on an estimate
// of how often window texts visit them (searcher_build.cpp). The ids are
// 16 bits wide while the rows fit (they do for catalogues of a few hundred
// keywords, whose whole automaton then takes about 100 KB), 32 bits
// otherwise. Non-matching dense states come first, so the scan's inner loop
// needs one comparison to see that anything else happened.
//
// Sparse states are numbered depth first after the dense ones: the first
// child of a state is the next state, further children are linked as
// siblings, and a state stores its failure state, depth and longest match.
// A sparse transition tries the children, else the failure state, until a
// dense state resolves it with its row. Memory is thus a few dozen bytes
// per pattern byte at most whatever the alphabet, and one long keyword costs
// what its length costs.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "search/searcher.h"

namespace tamolu::matcher {

inline char fold_byte(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

inline constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
inline constexpr uint8_t kNoChild = 255;  // above every class

struct Searcher::Impl {
  size_t patterns = 0;  // non-empty patterns built in, duplicates included
  uint8_t cls[256] = {};
  uint32_t classes = 0;
  uint32_t match_min = 0;  // ids at or above this end a match, or are sparse
  uint32_t dense_end = 0;  // sparse state k has the id dense_end + k
  bool wide = false;  // 32-bit dense ids
  std::vector<uint16_t> dense16;
  std::vector<uint32_t> dense32;

  // Sparse states, numbered depth first: state k has the id dense_end + k,
  // its first child (if any) is k + 1, and further children follow through
  // `sibling`.
  struct Sparse {
    uint32_t fail;     // a state id
    uint32_t sibling;  // the parent's next child, or kNone
    uint32_t depth;
    uint32_t out_len;  // longest pattern ending here, 0 if none
  };
  std::vector<Sparse> sparse;
  std::vector<uint8_t> label;        // the class of the transition into k
  std::vector<uint8_t> first_label;  // the class into k's first child, or kNoChild
  // A dense row refers to the sparse state roots[r] (one transition below
  // the rows) as dense_end + r.
  std::vector<uint32_t> roots;

  // Prefilter for the root state: bytes that can start a match.
  bool prefilter = false;
  bool start[256] = {};
  int start_count = 0;
  uint8_t start_bytes[3] = {};

  size_t skip(const uint8_t* p, size_t i, size_t n) const;

  // A value read from a dense row, as a state id.
  uint32_t resolve(uint32_t v) const { return v < dense_end ? v : dense_end + roots[v - dense_end]; }
  template <class T>
  uint32_t step(const T* d, uint32_t s, uint32_t c) const {
    while (s >= dense_end) {
      const uint32_t k = s - dense_end;
      const uint32_t first = first_label[k];
      if (first == c) return s + 1;
      if (first != kNoChild)
        for (uint32_t j = sparse[k + 1].sibling; j != kNone; j = sparse[j].sibling)
          if (label[j] == c) return dense_end + j;
      s = sparse[k].fail;
    }
    return resolve(d[s + c]);
  }
  template <class T>
  uint32_t depth_of(const T* d, uint32_t s) const {
    return s < dense_end ? d[s + classes] : sparse[s - dense_end].depth;
  }
  template <class T>
  uint32_t out_of(const T* d, uint32_t s) const {
    return s < dense_end ? d[s + classes + 1] : sparse[s - dense_end].out_len;
  }

  template <class T, bool kPrefilter>
  std::optional<Match> scan(const T* d, const uint8_t* p, size_t i, size_t n) const;

  std::optional<Match> find(std::string_view hay, size_t from) const;
};

}  // namespace tamolu::matcher
