// Building a searcher's automaton (Searcher::build; the layout it builds is
// described in searcher_impl.h). One thread builds an automaton no other
// thread can see yet, so nothing here locks; the matcher's rebuild runs it
// with no lock held and swaps the result in.
//
// The steps, in order: byte classes from the patterns' bytes; the trie;
// its states in breadth-first order; which states get a dense row; failure
// links and longest matches, with the dense rows resolved as they go; state
// ids; the dense rows written with those ids; the sparse states laid out
// depth first; the root's prefilter.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "search/searcher.h"
#include "search/searcher_impl.h"

namespace tamolu::matcher {

namespace {

using Impl = Searcher::Impl;

// A state gets a dense row when its estimated visit rate is at least
// exp(-kRowCost) (see choose_dense_states), and the rows take at most
// kDenseBudget bytes.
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
  size_t states() const { return depth.size(); }
};

// The folded bytes the non-empty patterns use, and how many bytes they hold.
struct PatternBytes {
  bool used[256] = {};
  size_t total = 0;
};

PatternBytes count_pattern_bytes(const std::vector<std::string>& patterns, Impl& impl) {
  PatternBytes bytes;
  for (const auto& pattern : patterns) {
    if (pattern.empty()) continue;
    ++impl.patterns;
    bytes.total += pattern.size();
    for (char c : pattern) bytes.used[static_cast<uint8_t>(fold_byte(c))] = true;
  }
  return bytes;
}

// Byte classes over the folded pattern bytes.
void assign_classes(const PatternBytes& bytes, Impl& impl) {
  uint32_t classes = 1;
  for (int b = 0; b < 256; ++b)
    if (bytes.used[b]) impl.cls[b] = static_cast<uint8_t>(classes++);
  for (int b = 'A'; b <= 'Z'; ++b) impl.cls[b] = impl.cls[b + 32];
  impl.classes = classes;
}

Trie build_trie(const std::vector<std::string>& patterns, const Impl& impl, size_t total_bytes) {
  Trie trie;
  trie.first_edge.reserve(total_bytes + 1);
  trie.depth.reserve(total_bytes + 1);
  trie.terminal.reserve(total_bytes + 1);
  trie.edges.reserve(total_bytes);
  for (const auto& pattern : patterns) {
    if (pattern.empty()) continue;
    uint32_t node = 0;
    for (char c : pattern) {
      const uint8_t k = impl.cls[static_cast<uint8_t>(c)];
      const uint32_t next = trie.child(node, k);
      node = next != kNone ? next : trie.add_child(node, k);
    }
    trie.terminal[node] = 1;
  }
  return trie;
}

// Breadth-first order: shallow states first, the children of each state
// consecutive.
std::vector<uint32_t> breadth_first(const Trie& trie) {
  std::vector<uint32_t> order;
  order.reserve(trie.states());
  order.push_back(0);
  for (size_t at = 0; at < order.size(); ++at)
    for (uint32_t e = trie.first_edge[order[at]]; e != kNone; e = trie.edges[e].next)
      order.push_back(trie.edges[e].target);
  return order;
}

// The states that get a dense row, and the id width.
struct DenseChoice {
  std::vector<uint8_t> is_dense;  // by trie node
  std::vector<uint32_t> order;    // the dense nodes, breadth first, the root first
  bool wide = false;
};

// Which states get a dense row: those that window texts visit often. A
// state's visit rate is estimated as the product of its bytes' rates in
// titles, so a state ranks below its prefixes and below its suffixes (its
// failure states); the rows of the chosen states then lead only to chosen
// states or to their children. A row pays for states above a rate (about
// once per 500 MB of text by that estimate, which real text, far from
// random, beats by orders of magnitude); 16-bit ids when the rows fit
// them, else 32-bit ones when those hold clearly more of the rows.
DenseChoice choose_dense_states(const Trie& trie, const std::vector<uint32_t>& order,
                                const PatternBytes& bytes, const Impl& impl) {
  const uint32_t classes = impl.classes;
  const uint32_t stride = classes + 2;
  const size_t states = trie.states();
  std::vector<double> class_cost(classes, 0);  // -log(rate)
  {
    double total = 0;
    for (int b = 0; b < 256; ++b)
      total += title_weight(static_cast<uint8_t>(fold_byte(static_cast<char>(b))));
    for (int b = 0; b < 256; ++b)
      if (bytes.used[b])
        class_cost[impl.cls[b]] = -std::log(title_weight(static_cast<uint8_t>(b)) / total);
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
  DenseChoice dense;
  dense.wide = narrow == 0 || broad > 2 * narrow;
  const size_t dense_count = dense.wide ? broad : narrow;
  dense.is_dense.assign(states, 0);
  for (size_t r = 0; r < dense_count; ++r) dense.is_dense[rank[r]] = 1;
  dense.order.reserve(dense_count);
  for (uint32_t u : order)
    if (dense.is_dense[u]) dense.order.push_back(u);
  return dense;
}

// Failure links and longest matches by trie node, and the dense rows (one
// per dense state, in the order of DenseChoice::order) with trie node
// numbers for now.
struct Links {
  std::vector<uint32_t> fail, out_len, rows;
};

// Breadth first; the dense rows are resolved as we go (a failure state is
// always shallower, so its row is ready).
Links link_states(const Trie& trie, const std::vector<uint32_t>& order, const DenseChoice& dense,
                  uint32_t classes) {
  const size_t states = trie.states();
  Links links;
  std::vector<uint32_t>& fail = links.fail;
  std::vector<uint32_t>& out_len = links.out_len;
  std::vector<uint32_t>& rows = links.rows;
  fail.assign(states, 0);
  out_len.assign(states, 0);
  rows.resize(dense.order.size() * classes);
  std::vector<uint32_t> row_of(states, kNone);  // dense row index by node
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
    if (dense.is_dense[u]) {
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
  return links;
}

// State ids by trie node, and the sparse states the dense rows lead to
// (the roots of the sparse layout), in the order their ids were given.
struct Numbering {
  std::vector<uint32_t> id_of;
  std::vector<uint32_t> root_nodes;
};

// Dense states that end no match first (the root stays 0), then the dense
// match states, premultiplied by the row width; the sparse states a dense
// row leads to go by their place among the roots. Sets the automaton's
// match_min, dense_end and id width.
Numbering number_states(Impl& impl, const DenseChoice& dense, const Links& links, size_t states) {
  const uint32_t stride = impl.classes + 2;
  Numbering ids;
  ids.id_of.assign(states, kNone);
  uint32_t next = 0;
  for (uint32_t u : dense.order)
    if (links.out_len[u] == 0) ids.id_of[u] = (next++) * stride;
  impl.match_min = next * stride;
  for (uint32_t u : dense.order)
    if (links.out_len[u] != 0) ids.id_of[u] = (next++) * stride;
  const uint32_t dense_end = next * stride;
  impl.dense_end = dense_end;
  for (uint32_t v : links.rows) {
    if (ids.id_of[v] == kNone) {
      ids.id_of[v] = dense_end + static_cast<uint32_t>(ids.root_nodes.size());
      ids.root_nodes.push_back(v);
    }
  }
  impl.wide = dense.wide || size_t{dense_end} + ids.root_nodes.size() > 65536;
  return ids;
}

// The dense rows in their final form: ids for each class, then the depth
// and the longest match.
template <class Table>
void fill_dense(Table& table, const Trie& trie, const DenseChoice& dense, const Links& links,
                const Numbering& ids, uint32_t classes) {
  using T = typename Table::value_type;
  const uint32_t stride = classes + 2;
  const size_t dense_count = dense.order.size();
  table.assign(dense_count * stride, 0);
  for (size_t r = 0; r < dense_count; ++r) {
    const uint32_t u = dense.order[r];
    T* row = &table[ids.id_of[u]];
    for (uint32_t c = 0; c < classes; ++c)
      row[c] = static_cast<T>(ids.id_of[links.rows[r * classes + c]]);
    row[classes] = static_cast<T>(trie.depth[u]);
    row[classes + 1] = static_cast<T>(links.out_len[u]);
  }
}

// The sparse states, depth first from each root: ids, failure states,
// depths, longest matches, the labels of their transitions and the sibling
// links between children.
void lay_out_sparse(Impl& impl, const Trie& trie, const std::vector<uint32_t>& order,
                    const DenseChoice& dense, const Links& links, Numbering& ids) {
  const size_t states = trie.states();
  const size_t sparse_count = states - dense.order.size();
  const uint32_t dense_end = impl.dense_end;
  std::vector<uint32_t>& id_of = ids.id_of;
  impl.sparse.resize(sparse_count);
  impl.label.resize(sparse_count);
  impl.first_label.assign(sparse_count, kNoChild);
  impl.roots.resize(ids.root_nodes.size());
  {
    // Children are pushed in reverse so the first one pops next and gets
    // k + 1.
    std::vector<std::pair<uint32_t, uint32_t>> stack;  // node, root index or kNone
    for (size_t r = ids.root_nodes.size(); r-- > 0;)
      stack.emplace_back(ids.root_nodes[r], static_cast<uint32_t>(r));
    uint32_t k = 0;
    while (!stack.empty()) {
      const auto [u, root] = stack.back();
      stack.pop_back();
      if (root != kNone) impl.roots[root] = k;
      id_of[u] = dense_end + k++;
      const size_t mark = stack.size();
      for (uint32_t e = trie.first_edge[u]; e != kNone; e = trie.edges[e].next)
        if (!dense.is_dense[trie.edges[e].target]) stack.emplace_back(trie.edges[e].target, kNone);
      std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
    }
  }
  for (size_t at = 0; at < states; ++at) {
    const uint32_t u = order[at];
    const bool u_sparse = !dense.is_dense[u];
    uint32_t* link = nullptr;  // the sibling field of the previous child
    for (uint32_t e = trie.first_edge[u]; e != kNone; e = trie.edges[e].next) {
      const uint32_t v = trie.edges[e].target;
      if (dense.is_dense[v]) continue;
      const uint32_t k = id_of[v] - dense_end;
      Impl::Sparse& dv = impl.sparse[k];
      dv.fail = id_of[links.fail[v]];
      dv.sibling = kNone;
      dv.depth = trie.depth[v];
      dv.out_len = links.out_len[v];
      impl.label[k] = trie.edges[e].cls;
      if (!u_sparse) continue;
      if (link)
        *link = k;
      else
        impl.first_label[id_of[u] - dense_end] = trie.edges[e].cls;
      link = &dv.sibling;
    }
  }
}

// The prefilter: which bytes leave the root, and how often they occur in
// window texts.
void choose_prefilter(Impl& impl) {
  uint64_t start_weight = 0, all_weight = 0;
  for (int b = 0; b < 256; ++b) {
    const uint32_t w = title_weight(static_cast<uint8_t>(fold_byte(static_cast<char>(b))));
    all_weight += w;
    const uint32_t to = impl.wide ? impl.dense32[impl.cls[b]] : impl.dense16[impl.cls[b]];
    if (to == 0) continue;
    start_weight += w;
    impl.start[b] = true;
    if (impl.start_count < 3) impl.start_bytes[impl.start_count] = static_cast<uint8_t>(b);
    ++impl.start_count;
  }
  impl.prefilter = impl.start_count <= 3 || start_weight * 5 < all_weight;
}

}  // namespace

Result<Searcher> Searcher::build(const std::vector<std::string>& patterns) {
  auto impl = std::make_shared<Impl>();
  const PatternBytes bytes = count_pattern_bytes(patterns, *impl);
  if (impl->patterns == 0) return Searcher(std::move(impl));
  if (bytes.total > kMaxPatternBytes)
    return make_error("the keyword automaton exceeds its size limit");
  assign_classes(bytes, *impl);
  const Trie trie = build_trie(patterns, *impl, bytes.total);
  const std::vector<uint32_t> order = breadth_first(trie);
  const DenseChoice dense = choose_dense_states(trie, order, bytes, *impl);
  Links links = link_states(trie, order, dense, impl->classes);
  Numbering ids = number_states(*impl, dense, links, trie.states());
  if (impl->wide)
    fill_dense(impl->dense32, trie, dense, links, ids, impl->classes);
  else
    fill_dense(impl->dense16, trie, dense, links, ids, impl->classes);
  links.rows = {};
  lay_out_sparse(*impl, trie, order, dense, links, ids);
  choose_prefilter(*impl);
  return Searcher(std::move(impl));
}

}  // namespace tamolu::matcher
