// An Aho-Corasick automaton with leftmost-longest reporting, kept small:
// dense, fully resolved rows for the states that text visits all the time,
// and a compact sparse form for the others, which only the bytes of a
// pattern in progress reach.
//
// Byte classes: every byte that occurs in no pattern shares class 0, each
// other byte (after folding A-Z to a-z) gets a class of its own, and an
// upper-case letter shares the class of its lower-case form. That is where
// the case-insensitivity lives: the scan never folds a byte itself.
//
// Dense states have a row of one state id per class plus their depth and
// longest match, and ids are premultiplied by the row's width, so a
// transition is one load. Which states get a row is decided on an estimate
// of how often window texts visit them (see build). The ids are 16 bits
// wide while the rows fit (they do for catalogues of a few hundred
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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tamolu::matcher {

namespace {

inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
constexpr uint8_t kNoChild = 255;  // above every class

// A state gets a dense row when its estimated visit rate is at least
// exp(-kRowCost) (see build), and the rows take at most kDenseBudget bytes.
constexpr float kRowCost = 20;
constexpr size_t kDenseBudget = size_t{4} << 20;

// Relative frequency of each (folded) byte in window titles, addresses and
// paths: letters as often as in English text, the space, digits and the
// separators programs put in titles; other bytes get a small weight.
uint32_t title_weight(uint8_t b) {
  static const uint16_t letters[26] = {82, 15, 28, 43, 127, 22, 20, 61, 70, 2, 8, 40, 24,
                                       67, 75, 19, 1,  60, 63,  91, 28, 10, 24, 2, 20, 1};
  if (b >= 'a' && b <= 'z') return letters[b - 'a'];
  if (b >= '0' && b <= '9') return 12;
  switch (b) {
    case ' ': return 180;
    case '-': case '.': case '/': return 25;
    case ':': case '_': case '|': case '(': case ')': case '@': case '#': return 5;
  }
  return 1;
}

}  // namespace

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
  for (char& c : out) c = lower(c);
  return out;
}

Searcher::Searcher() : impl_(std::make_shared<Impl>()) {}

namespace {

// The trie while it is built: children as linked lists of edges, so that a
// state costs the same whatever the number of classes.
struct Trie {
  struct Edge {
    uint32_t target, next;
    uint8_t cls;
  };
  std::vector<uint32_t> first_edge{kNone};
  std::vector<uint32_t> depth{0};
  std::vector<uint8_t> terminal{0};
  std::vector<Edge> edges;

  uint32_t child(uint32_t node, uint32_t c) const {
    for (uint32_t e = first_edge[node]; e != kNone; e = edges[e].next)
      if (edges[e].cls == c) return edges[e].target;
    return kNone;
  }
  uint32_t add_child(uint32_t node, uint8_t c) {
    const auto fresh = static_cast<uint32_t>(depth.size());
    edges.push_back({fresh, first_edge[node], c});
    first_edge[node] = static_cast<uint32_t>(edges.size() - 1);
    first_edge.push_back(kNone);
    depth.push_back(depth[node] + 1);
    terminal.push_back(0);
    return fresh;
  }
};

}  // namespace

Result<Searcher> Searcher::build(const std::vector<std::string>& patterns) {
  auto impl = std::make_shared<Impl>();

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
  if (total_bytes > kMaxPatternBytes)
    return make_error("the keyword automaton exceeds its size limit");
  uint32_t classes = 1;
  for (int b = 0; b < 256; ++b)
    if (used[b]) impl->cls[b] = static_cast<uint8_t>(classes++);
  for (int b = 'A'; b <= 'Z'; ++b) impl->cls[b] = impl->cls[b + 32];
  // A dense row: one id per class, then depth and longest match.
  const uint32_t stride = classes + 2;
  impl->classes = classes;

  Trie trie;
  trie.first_edge.reserve(total_bytes + 1);
  trie.depth.reserve(total_bytes + 1);
  trie.terminal.reserve(total_bytes + 1);
  trie.edges.reserve(total_bytes);
  for (const auto& pattern : patterns) {
    if (pattern.empty()) continue;
    uint32_t node = 0;
    for (char c : pattern) {
      const uint8_t k = impl->cls[static_cast<uint8_t>(c)];
      const uint32_t next = trie.child(node, k);
      node = next != kNone ? next : trie.add_child(node, k);
    }
    trie.terminal[node] = 1;
  }
  const size_t states = trie.depth.size();

  // Breadth-first order: shallow states first, the children of each state
  // consecutive.
  std::vector<uint32_t> order;
  order.reserve(states);
  order.push_back(0);
  for (size_t at = 0; at < order.size(); ++at)
    for (uint32_t e = trie.first_edge[order[at]]; e != kNone; e = trie.edges[e].next)
      order.push_back(trie.edges[e].target);

  // Which states get a dense row: those that window texts visit often. A
  // state's visit rate is estimated as the product of its bytes' rates in
  // titles, so a state ranks below its prefixes and below its suffixes (its
  // failure states); the rows of the chosen states then lead only to chosen
  // states or to their children. A row pays for states above a rate (about
  // once per 500 MB of text by that estimate, which real text, far from
  // random, beats by orders of magnitude); 16-bit ids when the rows fit
  // them, else 32-bit ones when those hold clearly more of the rows.
  std::vector<double> class_cost(classes, 0);  // -log(rate)
  {
    double total = 0;
    for (int b = 0; b < 256; ++b)
      total += title_weight(static_cast<uint8_t>(lower(static_cast<char>(b))));
    for (int b = 0; b < 256; ++b)
      if (used[b]) class_cost[impl->cls[b]] = -std::log(title_weight(static_cast<uint8_t>(b)) / total);
  }
  std::vector<float> cost(states, 0);
  std::vector<uint32_t> children(states, 0);
  for (size_t at = 0; at < states; ++at)
    for (uint32_t e = trie.first_edge[order[at]]; e != kNone; e = trie.edges[e].next) {
      cost[trie.edges[e].target] =
          static_cast<float>(cost[order[at]] + class_cost[trie.edges[e].cls]);
      ++children[order[at]];
    }
  std::vector<uint32_t> rank;  // the candidates, most visited first
  for (uint32_t u : order)
    if (cost[u] <= kRowCost) rank.push_back(u);
  std::stable_sort(rank.begin(), rank.end(),
                   [&](uint32_t a, uint32_t b) { return cost[a] < cost[b]; });
  auto choose = [&](size_t id_bytes) {
    size_t rows = 0, below = 0;  // below: states one transition below the rows, which need ids too
    for (uint32_t u : rank) {
      const size_t next_below = below + children[u] - (rows > 0 ? 1 : 0);
      if (rows > 0 && (rows + 1) * stride * id_bytes > kDenseBudget) break;
      if (id_bytes == 2 && (rows + 1) * stride + next_below > 65536) break;
      ++rows;
      below = next_below;
    }
    return rows;
  };
  const size_t narrow = choose(2);
  const size_t broad = choose(4);
  bool wide = narrow == 0 || broad > 2 * narrow;
  const size_t dense_count = wide ? broad : narrow;
  std::vector<uint8_t> is_dense(states, 0);
  for (size_t r = 0; r < dense_count; ++r) is_dense[rank[r]] = 1;
  rank = {};
  cost = {};
  children = {};
  // Dense states in breadth-first order, the root first.
  std::vector<uint32_t> dense_order;
  dense_order.reserve(dense_count);
  for (uint32_t u : order)
    if (is_dense[u]) dense_order.push_back(u);

  // Failure links and longest matches, breadth first; the dense rows are
  // resolved as we go (a failure state is always shallower, so its row is
  // ready), with trie node numbers for now.
  std::vector<uint32_t> fail(states, 0);
  std::vector<uint32_t> out_len(states, 0);
  std::vector<uint32_t> row_of(states, kNone);  // dense row index by node
  std::vector<uint32_t> rows(dense_count * classes);
  auto delta = [&](uint32_t node, uint32_t c) {
    while (row_of[node] == kNone) {
      const uint32_t next = trie.child(node, c);
      if (next != kNone) return next;
      node = fail[node];
    }
    return rows[size_t{row_of[node]} * classes + c];
  };
  uint32_t next_row = 0;
  for (size_t at = 0; at < states; ++at) {
    const uint32_t u = order[at];
    if (u != 0) {
      out_len[u] = trie.terminal[u] ? trie.depth[u] : out_len[fail[u]];
      for (uint32_t e = trie.first_edge[u]; e != kNone; e = trie.edges[e].next)
        fail[trie.edges[e].target] = delta(fail[u], trie.edges[e].cls);
    }
    if (is_dense[u]) {
      uint32_t* row = &rows[size_t{next_row} * classes];
      for (uint32_t c = 0; c < classes; ++c) row[c] = u == 0 ? 0 : delta(fail[u], c);
      for (uint32_t e = trie.first_edge[u]; e != kNone; e = trie.edges[e].next)
        row[trie.edges[e].cls] = trie.edges[e].target;
      row_of[u] = next_row++;
    }
    if (u == 0)
      for (uint32_t e = trie.first_edge[0]; e != kNone; e = trie.edges[e].next)
        fail[trie.edges[e].target] = 0;
  }

  // State ids: dense states that end no match first (the root stays 0), then
  // the dense match states, premultiplied by the row width; sparse states
  // after them, depth first from each one that a dense row leads to.
  std::vector<uint32_t> id_of(states, kNone);
  uint32_t next = 0;
  for (uint32_t u : dense_order)
    if (out_len[u] == 0) id_of[u] = (next++) * stride;
  impl->match_min = next * stride;
  for (uint32_t u : dense_order)
    if (out_len[u] != 0) id_of[u] = (next++) * stride;
  const uint32_t dense_end = next * stride;
  impl->dense_end = dense_end;
  const size_t sparse_count = states - dense_count;

  // The dense rows, where the sparse states they lead to go by their place
  // among the roots.
  std::vector<uint32_t> root_nodes;
  for (uint32_t& v : rows) {
    if (id_of[v] == kNone) {
      id_of[v] = dense_end + static_cast<uint32_t>(root_nodes.size());
      root_nodes.push_back(v);
    }
  }
  if (size_t{dense_end} + root_nodes.size() > 65536) wide = true;
  impl->wide = wide;
  auto fill_dense = [&](auto& table) {
    using T = typename std::remove_reference_t<decltype(table)>::value_type;
    table.assign(dense_count * stride, 0);
    for (size_t r = 0; r < dense_count; ++r) {
      const uint32_t u = dense_order[r];
      T* row = &table[id_of[u]];
      for (uint32_t c = 0; c < classes; ++c) row[c] = static_cast<T>(id_of[rows[r * classes + c]]);
      row[classes] = static_cast<T>(trie.depth[u]);
      row[classes + 1] = static_cast<T>(out_len[u]);
    }
  };
  if (wide)
    fill_dense(impl->dense32);
  else
    fill_dense(impl->dense16);
  rows = {};
  row_of = {};

  impl->sparse.resize(sparse_count);
  impl->label.resize(sparse_count);
  impl->first_label.assign(sparse_count, kNoChild);
  impl->roots.resize(root_nodes.size());
  {
    // Depth first from each root; children are pushed in reverse so the
    // first one pops next and gets k + 1.
    std::vector<std::pair<uint32_t, uint32_t>> stack;  // node, root index or kNone
    for (size_t r = root_nodes.size(); r-- > 0;)
      stack.emplace_back(root_nodes[r], static_cast<uint32_t>(r));
    uint32_t k = 0;
    while (!stack.empty()) {
      const auto [u, root] = stack.back();
      stack.pop_back();
      if (root != kNone) impl->roots[root] = k;
      id_of[u] = dense_end + k++;
      const size_t mark = stack.size();
      for (uint32_t e = trie.first_edge[u]; e != kNone; e = trie.edges[e].next)
        if (!is_dense[trie.edges[e].target]) stack.emplace_back(trie.edges[e].target, kNone);
      std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
    }
  }
  for (size_t at = 0; at < states; ++at) {
    const uint32_t u = order[at];
    const bool u_sparse = !is_dense[u];
    uint32_t* link = nullptr;  // the sibling field of the previous child
    for (uint32_t e = trie.first_edge[u]; e != kNone; e = trie.edges[e].next) {
      const uint32_t v = trie.edges[e].target;
      if (is_dense[v]) continue;
      const uint32_t k = id_of[v] - dense_end;
      Impl::Sparse& dv = impl->sparse[k];
      dv.fail = id_of[fail[v]];
      dv.sibling = kNone;
      dv.depth = trie.depth[v];
      dv.out_len = out_len[v];
      impl->label[k] = trie.edges[e].cls;
      if (!u_sparse) continue;
      if (link)
        *link = k;
      else
        impl->first_label[id_of[u] - dense_end] = trie.edges[e].cls;
      link = &dv.sibling;
    }
  }

  // The prefilter: which bytes leave the root, and how often they occur in
  // window texts.
  uint64_t start_weight = 0, all_weight = 0;
  for (int b = 0; b < 256; ++b) {
    const uint32_t w = title_weight(static_cast<uint8_t>(lower(static_cast<char>(b))));
    all_weight += w;
    const uint32_t to = wide ? impl->dense32[impl->cls[b]] : impl->dense16[impl->cls[b]];
    if (to == 0) continue;
    start_weight += w;
    impl->start[b] = true;
    if (impl->start_count < 3) impl->start_bytes[impl->start_count] = static_cast<uint8_t>(b);
    ++impl->start_count;
  }
  impl->prefilter = impl->start_count <= 3 || start_weight * 5 < all_weight;
  return Searcher(std::move(impl));
}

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
