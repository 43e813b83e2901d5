// The paged activity lists: a day range's spans, a keyword's, a
// category's and the uncategorized ones. Nothing here writes to the
// database.
#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "app/app.h"
#include "commands/commands.h"
#include "commands/select_records.h"
#include "commands/select_support.h"
#include "db/id_bits.h"
#include "db/known_spans.h"

namespace tamolu::commands {

using namespace select_support;

namespace {

// A paged list's page number and its checked size.
struct PageArgs {
  int64_t current_page, limit;
};

Result<PageArgs> read_page_args(const Args& args) {
  TRY_ASSIGN(int64_t current_page, args.i64("currentPage"));
  TRY_ASSIGN(int64_t limit, args.i64("limit"));
  TRY(check_limit(limit));
  return PageArgs{current_page, limit};
}

// Below this many lookups by id (a few milliseconds), a page does them
// rather than count the spans to prove their ids dense (read_span_ids).
constexpr int64_t kLookupsBeforeDensity = 20000;

// The rows of the spans `ids` names, in that order, each with its keywords
// when a keyword statement is given. None when a span is missing, which
// the callers answer with their plain statement instead.
Result<std::optional<std::vector<TriggerRow>>> read_triggers_by_id(Connection& conn,
                                                                   const std::vector<int64_t>& ids,
                                                                   Statement* keywords) {
  TRY_ASSIGN(Statement trigger,
             conn.prepare("SELECT title, url, bundle_identifier, executable_name, date_from, "
                          "date_to FROM triggers WHERE id = ?1;"));
  std::vector<TriggerRow> rows;
  rows.reserve(ids.size());
  for (int64_t id : ids) {
    TRY(trigger.reset());
    TRY(trigger.bind(1, id));
    TRY_ASSIGN(StepResult found, trigger.step());
    if (found == StepResult::kDone) return std::optional<std::vector<TriggerRow>>();
    TriggerRow r;
    r.id = id;
    if (keywords) {
      TRY_ASSIGN(r.keywords, keywords_of(*keywords, id));
    }
    TRY(read_trigger_columns(trigger, 0, r));
    rows.push_back(std::move(r));
  }
  return std::optional<std::vector<TriggerRow>>(std::move(rows));
}

// The rows of `ids` when there are ids and every span is found; else those
// of the plain page statement `sql`, bound to `args`.
template <class... Args>
Result<std::vector<TriggerRow>> rows_by_id_or_plain(Connection& conn,
                                                    const std::optional<std::vector<int64_t>>& ids,
                                                    Statement* keywords, std::string_view sql,
                                                    const Args&... args) {
  if (ids) {
    TRY_ASSIGN(std::optional<std::vector<TriggerRow>> found,
               read_triggers_by_id(conn, *ids, keywords));
    if (found) return std::move(*found);
  }
  TRY_ASSIGN(Statement page, conn.prepare(sql));
  TRY(page.bind_all(args...));
  return read_trigger_page(page, keywords);
}

// One page of a keyword's spans, newest end first and equal ends by id,
// sorted here from each linked span's id and end: SQLite's sorter would
// carry every column of every link through the sort. None when an end is
// not a text (the order then follows SQLite's rules across types, which
// the plain statement keeps).
Result<std::optional<std::vector<int64_t>>> keyword_page_ids_by_end(Connection& conn,
                                                                    int64_t keyword_id,
                                                                    int64_t offset, int64_t limit) {
  struct Link {
    int64_t id;
    uint32_t at, size;  // of the end's text in `ends`
  };
  std::vector<Link> links;
  std::string ends;
  bool texts = true;
  TRY(db::query_each(
      conn,
      "SELECT triggers.id, triggers.date_to FROM trigger_keywords INNER JOIN triggers ON "
      "triggers.id = trigger_keywords.trigger_id WHERE trigger_keywords.keyword_id = ?1;",
      [&](Statement& s) -> Status {
        if (!texts) return {};
        if (s.column_type(1) != SQLITE_TEXT || s.column_type(0) != SQLITE_INTEGER ||
            ends.size() > UINT32_MAX / 2) {
          texts = false;
          return {};
        }
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s.raw(), 1));
        const auto size = static_cast<uint32_t>(sqlite3_column_bytes(s.raw(), 1));
        links.push_back({sqlite3_column_int64(s.raw(), 0), static_cast<uint32_t>(ends.size()), size});
        ends.append(bytes, size);
        return {};
      },
      keyword_id));
  if (!texts) return std::optional<std::vector<int64_t>>();
  std::vector<int64_t> ids;
  const auto count = static_cast<int64_t>(links.size());
  if (offset >= count) return std::optional<std::vector<int64_t>>(std::move(ids));
  // Texts compare as SQLite's BINARY collation does: bytes, then length.
  auto newer = [&](const Link& a, const Link& b) {
    const std::string_view ea(ends.data() + a.at, a.size), eb(ends.data() + b.at, b.size);
    const int c = ea.compare(eb);
    return c != 0 ? c > 0 : a.id > b.id;
  };
  const auto first = links.begin() + offset;
  const auto last = first + std::min(limit, count - offset);
  std::nth_element(links.begin(), first, links.end(), newer);
  std::partial_sort(first, last, links.end(), newer);
  for (auto it = first; it != last; ++it) ids.push_back(it->id);
  return std::optional<std::vector<int64_t>>(std::move(ids));
}

// The ids the triggers table holds: their bounds and whether every id
// between them is taken. A link or mark may name a span that does not exist
// (written with foreign keys off); the plain statements drop such rows where
// they join `triggers`. Ids outside the bounds are such rows by definition,
// and with dense ids every other one exists, so a page can be placed by
// position without a lookup per row. Telling density counts the table's
// rows (the smallest index, walked whole), so callers ask only when the
// lookups it saves would cost more.
struct SpanIds {
  int64_t min = 1, max = 0;  // min > max: no spans
  int64_t rows = 0;          // counted only when telling density
  bool dense = false;
  // Which ids exist, when known_span_ids had the connection's record.
  const db::IdBits* present = nullptr;
  bool within(int64_t id) const { return id >= min && id <= max; }
};

Result<SpanIds> read_span_ids(Connection& conn, bool tell_density) {
  SpanIds ids;
  // Separate subqueries: MIN and MAX together in one would scan the table.
  TRY(db::query_each(
      conn,
      tell_density ? "SELECT (SELECT MIN(id) FROM triggers), (SELECT MAX(id) FROM triggers), "
                     "(SELECT COUNT(*) FROM triggers);"
                   : "SELECT (SELECT MIN(id) FROM triggers), (SELECT MAX(id) FROM triggers), 0;",
      [&](Statement& s) -> Status {
        if (s.is_null(0)) return {};
        TRY_ASSIGN(ids.min, s.get_int64(0));
        TRY_ASSIGN(ids.max, s.get_int64(1));
        TRY_ASSIGN(ids.rows, s.get_int64(2));
        // max - min + 1 == rows, without overflow on extreme ids.
        ids.dense = tell_density && ids.rows > 0 &&
                    static_cast<uint64_t>(ids.max) - static_cast<uint64_t>(ids.min) ==
                        static_cast<uint64_t>(ids.rows - 1);
        return {};
      }));
  return ids;
}

// The span ids as read_span_ids tells them with density, and which exist,
// from the record the connection keeps (db::KnownSpans): after its first
// read (a walk of the table's ids) it costs a few small statements, where
// counting the rows costs as much as 80,000 steps over an index. Without the
// record (inside a transaction, ids too far apart) it counts.
Result<SpanIds> known_span_ids(Connection& conn, db::KnownSpans& known) {
  TRY_ASSIGN(const db::IdBits* present, known.current(conn));
  if (!present) return read_span_ids(conn, true);
  SpanIds ids;
  ids.present = present;
  ids.rows = present->members;
  if (present->bounds(ids.min, ids.max))
    ids.dense = static_cast<uint64_t>(ids.max) - static_cast<uint64_t>(ids.min) ==
                static_cast<uint64_t>(ids.rows - 1);
  return ids;
}

// Which span ids exist, told a chunk of ids at a time for ids that are
// mostly taken (after spans were deleted, or with links left behind): a
// chunk whose ids are all taken is told by counting its entries on the id
// index (a few microseconds), in the others each id is looked up.
class SpansPresent {
 public:
  static constexpr int64_t kChunk = 4096;

  // With `known`, every answer comes from it.
  explicit SpansPresent(Connection& conn, const db::IdBits* known = nullptr)
      : conn_(conn), known_(known) {}

  static int64_t chunk_of(int64_t id) {
    return id >= 0 ? id / kChunk : -((-(id + 1)) / kChunk) - 1;
  }
  // The ids of a chunk; false where they would not fit in 64 bits.
  static bool chunk_ids(int64_t chunk, int64_t& first, int64_t& last) {
    return !__builtin_mul_overflow(chunk, kChunk, &first) &&
           !__builtin_add_overflow(first, kChunk - 1, &last);
  }

  // How many spans have ids within [first, last].
  Result<int64_t> rows_in(int64_t first, int64_t last) {
    if (known_) return known_->count_within(first, last);
    if (!count_) {
      TRY_ASSIGN(Statement s, conn_.prepare("SELECT COUNT(*) FROM triggers INDEXED BY "
                                            "triggers_by_id WHERE id BETWEEN ?1 AND ?2;"));
      count_.emplace(std::move(s));
    }
    TRY(count_->reset());
    TRY(count_->bind_all(first, last));
    return count_rows(*count_);
  }

  Result<bool> has(int64_t id) {
    if (known_) return known_->has(id);
    const int64_t chunk = chunk_of(id);
    // Callers mostly ask in id order, a chunk after another.
    if (!last_ || last_->first != chunk) {
      auto known = full_.find(chunk);
      if (known == full_.end()) {
        int64_t first = 0, last = 0;
        bool full = false;
        if (chunk_ids(chunk, first, last)) {
          TRY_ASSIGN(int64_t rows, rows_in(first, last));
          full = rows == kChunk;
        }
        known = full_.emplace(chunk, full).first;
      }
      last_ = *known;
    }
    if (last_->second) return true;
    if (!find_) {
      TRY_ASSIGN(Statement s, conn_.prepare("SELECT 1 FROM triggers WHERE id = ?1;"));
      find_.emplace(std::move(s));
    }
    TRY(find_->reset());
    TRY(find_->bind(1, id));
    TRY_ASSIGN(StepResult found, find_->step());
    return found == StepResult::kRow;
  }

 private:
  Connection& conn_;
  const db::IdBits* known_;
  std::optional<Statement> count_, find_;
  std::unordered_map<int64_t, bool> full_;  // by chunk
  std::optional<std::pair<int64_t, bool>> last_;
};

// Distinct span ids as a bitmap over their range, read from a statement's
// column 0: a category's or keyword's links, already in key order.
struct IdSet : db::IdBits {
  int64_t rows = 0;  // rows read, NULLs included
};

// The ids of `set` that also name a span, when `present` tells which do.
IdSet with_spans_only(IdSet set, const db::IdBits& present) {
  set.keep_shared(present);
  return set;
}

// None when a value is neither NULL nor an integer, or the ids are too
// few for the bitmap their range needs (then the plain statements are quick
// anyway).
template <class... Args>
Result<std::optional<IdSet>> read_id_set(Connection& conn, std::string_view sql,
                                         const Args&... args) {
  std::vector<int64_t> ids;
  IdSet set;
  bool integers = true;
  TRY(db::query_each(
      conn, sql,
      [&](Statement& s) -> Status {
        ++set.rows;
        const int type = s.column_type(0);
        if (type == SQLITE_INTEGER) ids.push_back(sqlite3_column_int64(s.raw(), 0));
        else if (type != SQLITE_NULL) integers = false;
        return {};
      },
      args...));
  if (!integers) return std::optional<IdSet>();
  if (ids.empty()) return std::optional<IdSet>(std::move(set));
  const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
  const uint64_t range = static_cast<uint64_t>(*high) - static_cast<uint64_t>(*low);
  // A megabyte of bits covers any range up to eight million ids.
  if (range / 64 > std::max<uint64_t>(ids.size(), uint64_t{1} << 17)) return std::optional<IdSet>();
  set.low = *low;
  set.words.assign(range / 64 + 1, 0);
  for (int64_t id : ids) {
    const uint64_t at = static_cast<uint64_t>(id) - static_cast<uint64_t>(*low);
    uint64_t& word = set.words[at / 64];
    const uint64_t bit = uint64_t{1} << (at % 64);
    set.members += !(word & bit);
    word |= bit;
  }
  return std::optional<IdSet>(std::move(set));
}

// Whether `offset` lookups and `limit` more would cost more than telling
// the span ids' density.
bool worth_telling_density(int64_t offset, int64_t limit) {
  return offset > kLookupsBeforeDensity - std::min(limit, kLookupsBeforeDensity);
}

// The ids of `set` that name a span, highest first: `limit` of them after
// passing over `offset` (below 0 counts as 0, as the database reads it).
// With dense span ids, or the ids known to exist, the page is placed by
// position; otherwise each id from the top is told present (SpansPresent).
Result<std::vector<int64_t>> existing_ids_descending(Connection& conn, db::KnownSpans& known,
                                                     const IdSet& set, int64_t offset,
                                                     int64_t limit) {
  offset = std::max<int64_t>(offset, 0);
  std::vector<int64_t> ids;
  SpanIds spans;
  if (worth_telling_density(offset, limit)) {
    TRY_ASSIGN(spans, known_span_ids(conn, known));
  } else {
    TRY_ASSIGN(spans, read_span_ids(conn, false));
  }
  auto take = [&](int64_t id) -> Result<bool> {
    ids.push_back(id);
    return static_cast<int64_t>(ids.size()) < limit;
  };
  if (spans.dense) {
    TRY(set.descending(spans.min, spans.max, offset, take));
    return ids;
  }
  if (spans.present) {
    TRY(with_spans_only(set, *spans.present).descending(spans.min, spans.max, offset, take));
    return ids;
  }
  SpansPresent present(conn);
  int64_t passed = 0;
  TRY(set.descending(spans.min, spans.max, 0, [&](int64_t id) -> Result<bool> {
    TRY_ASSIGN(bool found, present.has(id));
    if (!found) return true;
    if (passed < offset) {
      ++passed;
      return true;
    }
    return take(id);
  }));
  return ids;
}

struct InstantRange {
  db::Instant first, last;
  std::string from, to;  // first and last in stored form
};

Result<InstantRange> read_instant_range(const Args& args) {
  TRY_ASSIGN(db::Instant from, args.date_time("from"));
  TRY_ASSIGN(db::Instant to, args.date_time("to"));
  return InstantRange{from, to, db::format_stored_instant(from), db::format_stored_instant(to)};
}

}  // namespace

// --- trigger pages ---

// Over a range that holds most of the spans (weeks to a year), counting
// the listed rows walks an index entry for each, and the page's IN list
// gathers every id before it can order them. There the spans left out are
// few: those that start before the range or end after it, less the pieces
// over its midnights that the day view shows. Probed with a cap on each
// side, they are read instead, and the count is the table's less theirs;
// with dense ids the page's ids follow from the table's bounds, else from
// the ids the connection's record knows (or, without it, from counts of the
// id index a chunk at a time). The branches
// of the range are disjoint, so the plain count counts each listed span once.
constexpr auto kComplementTriggerPageFrom = std::chrono::hours(24 * 31);
constexpr int64_t kSpansLeftOutAtMost = 20000;

// The spans that start before `from` or end after `to`, in descending id
// order; none when there are more than kSpansLeftOutAtMost on a side.
Result<std::optional<std::vector<int64_t>>> spans_outside(Connection& conn, const std::string& from,
                                                          const std::string& to) {
  TRY_ASSIGN(Statement probe,
             conn.prepare("SELECT (SELECT COUNT(*) FROM (SELECT 1 FROM triggers WHERE date_from < "
                          "?1 LIMIT ?3)), (SELECT COUNT(*) FROM (SELECT 1 FROM triggers WHERE "
                          "date_to > ?2 LIMIT ?3));"));
  TRY(probe.bind_all(from, to, kSpansLeftOutAtMost + 1));
  TRY_ASSIGN(StepResult probed, probe.step());
  if (probed != StepResult::kRow || sqlite3_column_int64(probe.raw(), 0) > kSpansLeftOutAtMost ||
      sqlite3_column_int64(probe.raw(), 1) > kSpansLeftOutAtMost)
    return std::optional<std::vector<int64_t>>();
  std::vector<int64_t> outside;
  // Sorted here: asked to order (or to merge for a UNION), the planner
  // walks the whole table in id order.
  TRY(db::query_each(conn,
                     "SELECT id FROM triggers WHERE date_from < ?1 UNION ALL SELECT id FROM "
                     "triggers WHERE date_to > ?2;",
                     [&](Statement& s) -> Status {
                       outside.push_back(sqlite3_column_int64(s.raw(), 0));
                       return {};
                     },
                     from, to));
  std::sort(outside.begin(), outside.end(), std::greater<>());
  outside.erase(std::unique(outside.begin(), outside.end()), outside.end());
  return std::optional<std::vector<int64_t>>(std::move(outside));
}

// The spans the window leaves out, in descending id order; none when there
// are more than kSpansLeftOutAtMost on a side.
Result<std::optional<std::vector<int64_t>>> spans_left_out(Connection& conn,
                                                            const DayWindow& window) {
  TRY_ASSIGN(std::optional<std::vector<int64_t>> outside,
             spans_outside(conn, window.from_text, window.to_text));
  if (!outside) return outside;
  std::vector<int64_t> cut;
  TRY(db::query_each(conn, std::string(kCutBranchIds) + ";",
                     [&](Statement& s) -> Status {
                       cut.push_back(sqlite3_column_int64(s.raw(), 0));
                       return {};
                     },
                     window.from_text, window.to_text, window.first_text,
                     window.before_first_text, window.last_text, window.ending_from_text));
  std::sort(cut.begin(), cut.end());
  std::vector<int64_t> left_out;
  for (int64_t id : *outside)
    if (!std::binary_search(cut.begin(), cut.end(), id)) left_out.push_back(id);
  return std::optional<std::vector<int64_t>>(std::move(left_out));
}

// Whether `to` lies at least `width` after `from`; instants too far apart
// to subtract are, when `to` is the later.
bool at_least_apart(db::Instant from, db::Instant to, db::Instant::duration width) {
  const auto apart = width_between(from, to);
  return apart ? *apart >= width : to > from;
}

// The spans `present` holds but those of `left_out`.
db::IdBits present_but(const db::IdBits& present, const std::vector<int64_t>& left_out) {
  db::IdBits listed = present;
  for (int64_t id : left_out)
    if (listed.has(id)) listed.set(id, false);
  return listed;
}

// With dense ids [spans.min, spans.max]: the ids of the page of all spans
// but `left_out` (descending), highest first.
std::vector<int64_t> page_of_dense_ids_but(const SpanIds& spans,
                                           const std::vector<int64_t>& left_out, int64_t offset,
                                           int64_t limit) {
  std::vector<int64_t> ids;
  auto next = left_out.begin();
  // Pass over `offset` listed ids from the top, a gap between two left-out
  // ids at a time.
  int64_t at = spans.max, remaining = std::max<int64_t>(offset, 0);
  for (; next != left_out.end() && *next >= spans.min; ++next) {
    if (*next > at) continue;
    const int64_t gap = at - *next;  // listed ids in (*next, at]
    if (remaining < gap) break;
    remaining -= gap;
    at = *next - 1;
  }
  if (spans.max < spans.min || remaining > at - spans.min) return ids;
  at -= remaining;
  while (at >= spans.min && static_cast<int64_t>(ids.size()) < limit) {
    while (next != left_out.end() && *next > at) ++next;
    if (next == left_out.end() || *next != at) ids.push_back(at);
    if (at == spans.min) break;
    --at;
  }
  return ids;
}

// The same with ids that are not dense, a chunk of ids at a time from the
// top: a chunk's spans are counted on the id index, and only the chunks the
// page falls in are read.
Result<std::vector<int64_t>> page_of_ids_but(Connection& conn, const SpanIds& spans,
                                             const std::vector<int64_t>& left_out, int64_t offset,
                                             int64_t limit) {
  std::vector<int64_t> ids;
  if (spans.min > spans.max) return ids;
  if (spans.present) {
    // The spans listed are those known to exist less those left out.
    TRY(present_but(*spans.present, left_out).descending(spans.min, spans.max, std::max<int64_t>(offset, 0),
                          [&](int64_t id) -> Result<bool> {
                            ids.push_back(id);
                            return static_cast<int64_t>(ids.size()) < limit;
                          }));
    return ids;
  }
  SpansPresent present(conn);
  TRY_ASSIGN(Statement chunk_rows,
             conn.prepare("SELECT id FROM triggers INDEXED BY triggers_by_id WHERE id BETWEEN ?1 "
                          "AND ?2 ORDER BY id DESC;"));
  int64_t remaining = std::max<int64_t>(offset, 0);
  auto next = left_out.begin();  // the left-out ids below those passed
  for (int64_t chunk = SpansPresent::chunk_of(spans.max);; --chunk) {
    int64_t first = spans.min, last = spans.max;
    int64_t chunk_first = 0, chunk_last = 0;
    if (SpansPresent::chunk_ids(chunk, chunk_first, chunk_last)) {
      first = std::max(first, chunk_first);
      last = std::min(last, chunk_last);
    }
    while (next != left_out.end() && *next > last) ++next;
    auto below = next;
    while (below != left_out.end() && *below >= first) ++below;
    TRY_ASSIGN(int64_t rows, present.rows_in(first, last));
    const int64_t listed = rows - (below - next);
    if (remaining >= listed) {
      remaining -= listed;
    } else {
      TRY(chunk_rows.reset());
      TRY(chunk_rows.bind_all(first, last));
      for (auto out = next;;) {
        TRY_ASSIGN(StepResult step, chunk_rows.step());
        if (step == StepResult::kDone) break;
        const int64_t id = sqlite3_column_int64(chunk_rows.raw(), 0);
        while (out != below && *out > id) ++out;
        if (out != below && *out == id) continue;
        if (remaining > 0) {
          --remaining;
          continue;
        }
        ids.push_back(id);
        if (static_cast<int64_t>(ids.size()) == limit) return ids;
      }
    }
    next = below;
    if (first == spans.min) return ids;
  }
}

Result<Json> select_triggers_with_pagination(App& app, const Args& args) {
  TRY_ASSIGN(DayWindow window, read_day_window(args));
  TRY_ASSIGN(PageArgs page_args, read_page_args(args));
  int64_t current_page = page_args.current_page, limit = page_args.limit;
  int64_t pages = 0;
  std::vector<TriggerRow> rows;
  {
    auto conn = app.state->connection.lock();
    std::optional<std::vector<int64_t>> left_out;
    SpanIds spans;
    if (at_least_apart(window.from, window.to, kComplementTriggerPageFrom)) {
      TRY_ASSIGN(left_out, spans_left_out(*conn, window));
      if (left_out) {
        TRY_ASSIGN(spans, known_span_ids(*conn, app.state->known_spans));
      }
    }
    int64_t count = 0;
    if (left_out) {
      count = spans.rows - static_cast<int64_t>(left_out->size());
    } else {
      TRY_ASSIGN(Statement counted,
                 conn->prepare(with_day_range("SELECT COUNT(*) FROM (", ");")));
      TRY(window.bind(counted));
      TRY_ASSIGN(count, count_rows(counted));
    }
    TRY_ASSIGN(pages, page_count(count, limit));
    TRY_ASSIGN(int64_t offset, page_offset(limit, current_page));
    TRY_ASSIGN(Statement keywords, conn->prepare(kTriggerKeywordsSql));
    if (left_out) {
      std::vector<int64_t> ids;
      if (spans.dense) {
        ids = page_of_dense_ids_but(spans, *left_out, offset, limit);
      } else {
        TRY_ASSIGN(ids, page_of_ids_but(*conn, spans, *left_out, offset, limit));
      }
      TRY_ASSIGN(Statement row,
                 conn->prepare("SELECT id, title, url, bundle_identifier, executable_name, "
                               "date_from, date_to, " + std::string(kCutColumns) +
                               " FROM triggers WHERE id = ?3;"));
      for (int64_t id : ids) {
        TRY(row.reset());
        TRY(row.bind_all(window.from_text, window.to_text, id));
        TRY_ASSIGN(std::vector<TriggerRow> one, read_trigger_page(row, &keywords, &window));
        for (auto& r : one) rows.push_back(std::move(r));
      }
    } else {
      TRY_ASSIGN(Statement page,
                 conn->prepare(with_day_range("SELECT id, title, url, bundle_identifier, "
                                              "executable_name, date_from, date_to, " +
                                                  std::string(kCutColumns) +
                                                  " FROM triggers WHERE id IN (",
                                              ") ORDER BY id DESC LIMIT ?7 OFFSET ?8;")));
      TRY(window.bind(page, limit, offset));
      TRY_ASSIGN(rows, read_trigger_page(page, &keywords, &window));
    }
  }
  return trigger_page_json(pages, rows);
}

// The keyword page in end order, by the cheapest of three ways, in the time
// of a step over an index entry, measured at a year of data:
// - walking the spans through the end index from the newest, each checked
//   for the link by a lookup (about 4 steps a span passed), quickest for the
//   first pages;
// - reading the keyword's links into a set (about 1.5 steps a link) and
//   walking the end index against it (1 step a span) from the newest, or
//   from the oldest and the page turned round when the spans the links name
//   are known (known_span_ids); or, where the spans' end order is their id
//   order (which the connection's record tells after one walk of the end
//   index), placed among the links by id without a walk;
// - sorting the links by the ends they join (about 20 steps a link, a
//   lookup each), quickest for a keyword with few links far apart.
// All order equal ends by id, newest first. The count is the links', as in
// the plain statement; pages are placed among the spans the links join.
// Telling density without the record (a walk of the id index) costs about
// as much as 80,000 steps, a cold record (read once) several times that;
// telling which of the links' spans exist when the ids are not dense and
// there is no record (SpansPresent over the whole range), about 250,000.
constexpr double kStepsPerLookupWalked = 4, kStepsPerLinkRead = 1.5, kStepsPerLinkSorted = 20,
                 kStepsToTellDensity = 80000, kStepsToTellPresence = 250000,
                 kShareOfEndsWalkedToTellOrder = 0.25;

// One page of the spans in `linked`, from a walk over the end index.
// `joined`, when known, is how many spans of `linked` exist.
Result<std::vector<int64_t>> walk_ends_against(Connection& conn, const IdSet& linked,
                                               std::optional<int64_t> joined, int64_t offset,
                                               int64_t limit) {
  std::vector<int64_t> ids;
  const bool from_oldest = joined && *joined - offset < offset;
  int64_t skip = offset, take = limit;
  if (from_oldest) {
    const int64_t back = *joined - offset - limit;  // spans after the page, oldest first
    skip = std::max<int64_t>(back, 0);
    take = back < 0 ? limit + back : limit;
  }
  if (take <= 0) return ids;
  // The rows are tested here: a test inside the statement (a function, or
  // IN over the links) costs as much as handing each row out.
  TRY_ASSIGN(Statement walk,
             conn.prepare(from_oldest ? "SELECT id FROM triggers INDEXED BY triggers_by_end "
                                        "ORDER BY date_to ASC, id ASC;"
                                      : "SELECT id FROM triggers INDEXED BY triggers_by_end "
                                        "ORDER BY date_to DESC, id DESC;"));
  for (;;) {
    TRY_ASSIGN(StepResult step, walk.step());
    if (step == StepResult::kDone) break;
    const int64_t id = sqlite3_column_int64(walk.raw(), 0);
    if (!linked.has(id)) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    ids.push_back(id);
    if (static_cast<int64_t>(ids.size()) == take) break;
  }
  if (from_oldest) std::reverse(ids.begin(), ids.end());
  return ids;
}

Result<Json> select_keyword_triggers_with_pagination(App& app, const Args& args) {
  TRY_ASSIGN(int64_t keyword_id, args.i64("keywordId"));
  TRY_ASSIGN(PageArgs page_args, read_page_args(args));
  int64_t current_page = page_args.current_page, limit = page_args.limit;
  int64_t pages = 0;
  std::vector<TriggerRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(int64_t count,
               count_query(*conn, "SELECT COUNT(*) FROM trigger_keywords WHERE keyword_id = ?1;",
                           keyword_id));
    TRY_ASSIGN(pages, page_count(count, limit));
    TRY_ASSIGN(int64_t offset, page_offset(limit, current_page));
    offset = std::max<int64_t>(offset, 0);  // as the database reads a negative one
    TRY_ASSIGN(SpanIds bounds, read_span_ids(*conn, false));
    const double spans = bounds.min > bounds.max
                             ? 0.0
                             : static_cast<double>(bounds.max) - static_cast<double>(bounds.min) + 1;
    const double links = static_cast<double>(count);
    const double per_link = spans / std::max(links, 1.0);
    const double ahead = static_cast<double>(offset) + static_cast<double>(limit);
    const double looked_up = kStepsPerLookupWalked * ahead * per_link;
    const double against_set =
        kStepsPerLinkRead * links + std::min(ahead, links - static_cast<double>(offset)) * per_link;
    const double sorted = kStepsPerLinkSorted * links;
    TRY_ASSIGN(Statement keywords, conn->prepare(kTriggerKeywordsSql));
    if (offset >= count) {
      // Past the last page: nothing, whichever way.
    } else if (looked_up <= against_set && looked_up <= sorted) {
      TRY_ASSIGN(Statement page,
                 conn->prepare("SELECT triggers.id, triggers.title, triggers.url, "
                               "triggers.bundle_identifier, triggers.executable_name, "
                               "triggers.date_from, triggers.date_to FROM triggers INDEXED BY "
                               "triggers_by_end WHERE EXISTS (SELECT 1 FROM trigger_keywords WHERE "
                               "trigger_keywords.keyword_id = ?1 AND trigger_keywords.trigger_id = "
                               "triggers.id) ORDER BY triggers.date_to DESC, triggers.id DESC LIMIT "
                               "?2 OFFSET ?3;"));
      TRY(page.bind_all(keyword_id, limit, offset));
      TRY_ASSIGN(rows, read_trigger_page(page, &keywords));
    } else {
      std::optional<IdSet> linked;
      if (against_set < sorted) {
        TRY_ASSIGN(linked, read_id_set(*conn,
                                       "SELECT trigger_id FROM trigger_keywords WHERE "
                                       "keyword_id = ?1;",
                                       keyword_id));
      }
      std::optional<std::vector<int64_t>> ids;
      if (linked) {
        const double nearer_end_walked =
            std::min(static_cast<double>(offset), links - static_cast<double>(offset)) * per_link;
        const double saved_from_oldest =
            (static_cast<double>(offset) - (links - static_cast<double>(offset))) * per_link;
        SpanIds spans_now;
        if (nearer_end_walked > kStepsToTellDensity || saved_from_oldest > kStepsToTellDensity) {
          TRY_ASSIGN(spans_now, known_span_ids(*conn, app.state->known_spans));
        }
        // Where the spans' end order is their id order, the page is placed
        // among the links' spans by id, without a walk. Telling that order
        // the first time walks the whole end index, so it is asked only for
        // pages that would walk a good share of it anyway.
        bool by_id = false;
        if (spans_now.present && nearer_end_walked > kShareOfEndsWalkedToTellOrder * spans) {
          TRY_ASSIGN(by_id, app.state->known_spans.ends_follow_ids(*conn));
        }
        if (by_id) {
          ids.emplace();
          TRY(with_spans_only(*linked, *spans_now.present)
                  .descending(spans_now.min, spans_now.max, offset, [&](int64_t id) -> Result<bool> {
                    ids->push_back(id);
                    return static_cast<int64_t>(ids->size()) < limit;
                  }));
        } else {
          // From the oldest only when the page lies so much nearer that end
          // that the walk saved pays for telling density.
          std::optional<int64_t> joined;
          if (saved_from_oldest > kStepsToTellDensity) {
            if (spans_now.dense) {
              joined = linked->count_within(spans_now.min, spans_now.max);
            } else if (spans_now.present) {
              joined = with_spans_only(*linked, *spans_now.present).members;
            } else if (saved_from_oldest > kStepsToTellPresence) {
              SpansPresent present(*conn);
              int64_t found = 0;
              TRY(linked->descending(spans_now.min, spans_now.max, 0,
                                     [&](int64_t id) -> Result<bool> {
                                       TRY_ASSIGN(bool has, present.has(id));
                                       found += has;
                                       return true;
                                     }));
              joined = found;
            }
          }
          TRY_ASSIGN(ids, walk_ends_against(*conn, *linked, joined, offset, limit));
        }
      } else {
        // (None when an end is not a text.)
        TRY_ASSIGN(ids, keyword_page_ids_by_end(*conn, keyword_id, offset, limit));
      }
      TRY_ASSIGN(rows,
                 rows_by_id_or_plain(
                     *conn, ids, &keywords,
                     "SELECT trigger_keywords.trigger_id, triggers.title, triggers.url, "
                     "triggers.bundle_identifier, triggers.executable_name, triggers.date_from, "
                     "triggers.date_to FROM trigger_keywords INNER JOIN triggers ON triggers.id = "
                     "trigger_keywords.trigger_id WHERE trigger_keywords.keyword_id = ?1 ORDER BY "
                     "+triggers.date_to DESC, triggers.id DESC LIMIT ?2 OFFSET ?3;",
                     keyword_id, limit, offset));
    }
  }
  return trigger_page_json(pages, rows);
}

Result<Json> select_category_triggers_with_pagination(App& app, const Args& args) {
  TRY_ASSIGN(std::optional<int64_t> category_id, args.opt_i64("categoryId"));
  TRY_ASSIGN(PageArgs page_args, read_page_args(args));
  int64_t current_page = page_args.current_page, limit = page_args.limit;
  int64_t pages = 0;
  std::vector<TriggerRow> rows;
  {
    auto conn = app.state->connection.lock();
    // The plain statements sort every link of the category to find one
    // page: well over a second for a busy category at a year of data. The
    // ids the category's links name are read once instead, in key order,
    // into a set that counts them (the count does not join `triggers`) and
    // pages them from the highest down, skipping ids without a span as the
    // page's join does (existing_ids_descending). Ids that are not integers,
    // or too sparse for the set, go to the plain statements, which are
    // quick for few links.
    TRY_ASSIGN(std::optional<IdSet> linked,
               read_id_set(*conn,
                           "SELECT trigger_id FROM trigger_keywords WHERE keyword_id IN (SELECT "
                           "keyword_id FROM category_keywords WHERE category_id = ?1) AND "
                           "trigger_id IS NOT NULL;",
                           category_id));
    int64_t count = 0;
    if (linked) {
      count = linked->members;
    } else {
      TRY_ASSIGN(count, count_query(*conn,
                                    "SELECT COUNT(DISTINCT trigger_keywords.trigger_id) FROM "
                                    "trigger_keywords INNER JOIN category_keywords ON "
                                    "category_keywords.keyword_id = trigger_keywords.keyword_id "
                                    "WHERE category_keywords.category_id = ?1;",
                                    category_id));
    }
    TRY_ASSIGN(pages, page_count(count, limit));
    TRY_ASSIGN(int64_t offset, page_offset(limit, current_page));
    TRY_ASSIGN(Statement keywords, conn->prepare(kTriggerKeywordsSql));
    TRY_ASSIGN(Statement trigger,
               conn->prepare("SELECT title, url, bundle_identifier, executable_name, date_from, "
                             "date_to FROM triggers WHERE id = ?1;"));
    std::vector<int64_t> ids;
    if (linked) {
      TRY_ASSIGN(ids, existing_ids_descending(*conn, app.state->known_spans, *linked, offset,
                                              limit));
    } else {
      TRY(db::query_each(
          *conn,
          "SELECT DISTINCT trigger_keywords.trigger_id FROM trigger_keywords INNER JOIN triggers "
          "ON triggers.id = trigger_keywords.trigger_id INNER JOIN category_keywords ON "
          "category_keywords.keyword_id = trigger_keywords.keyword_id WHERE "
          "category_keywords.category_id = ?1 ORDER BY trigger_keywords.trigger_id DESC LIMIT ?2 "
          "OFFSET ?3;",
          [&](Statement& s) -> Status {
            TRY_ASSIGN(int64_t id, s.get_int64(0));
            ids.push_back(id);
            return {};
          },
          category_id, limit, offset));
    }
    for (int64_t id : ids) {
      TriggerRow r;
      r.id = id;
      TRY(trigger.reset());
      TRY(trigger.bind(1, r.id));
      TRY_ASSIGN(StepResult found, trigger.step());
      if (found == StepResult::kDone) return make_error(db::kNoRows);
      TRY_ASSIGN(r.keywords, keywords_of(keywords, r.id));
      TRY(read_trigger_columns(trigger, 0, r));
      rows.push_back(std::move(r));
    }
  }
  return trigger_page_json(pages, rows);
}

// --- uncategorized lists ---

// The uncategorized spans' rows, newest first, at most ?1 of them.
constexpr std::string_view kUncategorizedNewestFirst =
    "SELECT uncategorized_triggers.trigger_id, title, url, bundle_identifier, executable_name, "
    "date_from, date_to FROM uncategorized_triggers INNER JOIN triggers ON "
    "uncategorized_triggers.trigger_id = triggers.id ORDER BY uncategorized_triggers.trigger_id "
    "DESC LIMIT ?1";

Result<Json> select_all_uncategorized_triggers_with_pagination(App& app, const Args& args) {
  TRY_ASSIGN(int64_t current_page, args.i64("currentPage"));
  TRY_ASSIGN(int64_t limit, args.i64("limit"));
  int64_t count = 0;
  std::vector<TriggerRow> rows;
  {
    auto conn = app.state->connection.lock();
    // trigger_id is the table's integer primary key, never NULL, so
    // COUNT(*) counts the same rows and lets SQLite count the b-tree.
    TRY_ASSIGN(count, count_query(*conn, "SELECT COUNT(*) FROM uncategorized_triggers;"));
    // The limit goes to the database unchanged here (0 lists nothing, a
    // negative one everything); only the offset's product can fail.
    TRY_ASSIGN(int64_t offset, page_offset(limit, current_page));
    // The join looks up the span of every mark it passes over, a deep page
    // hundreds of thousands. With dense span ids the marks within the
    // bounds are exactly those that join, so the page is placed on the
    // marks' own b-tree and only its rows are looked up; otherwise the marks
    // are walked and told present by the connection's record (or, without
    // it, a chunk of ids at a time).
    std::optional<std::vector<int64_t>> ids;
    if (limit > 0 && worth_telling_density(offset, limit)) {
      TRY_ASSIGN(SpanIds spans, known_span_ids(*conn, app.state->known_spans));
      ids.emplace();
      if (spans.dense) {
        TRY(db::query_each(
            *conn,
            "SELECT trigger_id FROM uncategorized_triggers WHERE trigger_id >= ?1 AND "
            "trigger_id <= ?2 ORDER BY trigger_id DESC LIMIT ?3 OFFSET ?4;",
            [&](Statement& s) -> Status {
              ids->push_back(sqlite3_column_int64(s.raw(), 0));
              return {};
            },
            spans.min, spans.max, limit, offset));
      } else {
        // The marks in id order, each told present by the record or by its
        // chunk of ids.
        SpansPresent present(*conn, spans.present);
        TRY_ASSIGN(Statement marks,
                   conn->prepare("SELECT trigger_id FROM uncategorized_triggers WHERE trigger_id "
                                 ">= ?1 AND trigger_id <= ?2 ORDER BY trigger_id DESC;"));
        TRY(marks.bind_all(spans.min, spans.max));
        int64_t passed = 0;
        while (static_cast<int64_t>(ids->size()) < limit) {
          TRY_ASSIGN(StepResult step, marks.step());
          if (step == StepResult::kDone) break;
          const int64_t id = sqlite3_column_int64(marks.raw(), 0);
          TRY_ASSIGN(bool found, present.has(id));
          if (!found) continue;
          if (passed < offset) {
            ++passed;
            continue;
          }
          ids->push_back(id);
        }
      }
    }
    TRY_ASSIGN(rows, rows_by_id_or_plain(
                         *conn, ids, nullptr,
                         std::string(kUncategorizedNewestFirst) + " OFFSET ?2;",
                         limit, offset));
  }
  return trigger_page_json(count, rows);
}

Result<Json> select_all_uncategorized_triggers_with_limit(App& app, const Args& args) {
  TRY_ASSIGN(int64_t limit, args.i64("limit"));
  std::vector<TriggerRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(Statement page,
               conn->prepare(std::string(kUncategorizedNewestFirst) + ";"));
    TRY(page.bind(1, limit));
    TRY_ASSIGN(rows, read_trigger_page(page, nullptr));
  }
  return dump_list(rows);
}

// The uncategorized spans of a range of weeks or more, as a set of their
// ids. The plain statements gather every span id of the range into an IN
// list first, most of the table over a year. The range holds the spans that
// start at or after its start and end at or before its end, so the spans it
// leaves out are those that start before it or end after it; where those are
// few, the range's spans are the ones the connection's record knows less
// them, and the marks are read once against that. None where that does not
// hold (many left out, no record), for the plain statements.
Result<std::optional<db::IdBits>> uncategorized_within(Connection& conn, db::KnownSpans& known,
                                                       const InstantRange& range) {
  TRY_ASSIGN(std::optional<std::vector<int64_t>> outside,
             spans_outside(conn, range.from, range.to));
  if (!outside) return std::optional<db::IdBits>();
  TRY_ASSIGN(const db::IdBits* present, known.current(conn));
  if (!present) return std::optional<db::IdBits>();
  const db::IdBits listed = present_but(*present, *outside);
  db::IdBits marked;
  marked.low = listed.low;
  int64_t lowest = 0, highest = 0;
  if (listed.bounds(lowest, highest)) {
    TRY(db::query_each(conn,
                       "SELECT trigger_id FROM uncategorized_triggers WHERE trigger_id BETWEEN ?1 "
                       "AND ?2;",
                       [&](Statement& s) -> Status {
                         const int64_t id = sqlite3_column_int64(s.raw(), 0);
                         if (listed.has(id)) marked.set(id, true);
                         return {};
                       },
                       lowest, highest));
  }
  return std::optional<db::IdBits>(std::move(marked));
}

Result<Json> select_uncategorized_triggers_with_pagination(App& app, const Args& args) {
  TRY_ASSIGN(InstantRange range, read_instant_range(args));
  TRY_ASSIGN(PageArgs page_args, read_page_args(args));
  int64_t current_page = page_args.current_page, limit = page_args.limit;
  int64_t pages = 0;
  std::vector<TriggerRow> rows;
  {
    auto conn = app.state->connection.lock();
    std::optional<db::IdBits> marked;
    if (at_least_apart(range.first, range.last, kComplementTriggerPageFrom)) {
      TRY_ASSIGN(marked, uncategorized_within(*conn, app.state->known_spans, range));
    }
    int64_t count = 0;
    if (marked) {
      count = marked->members;
    } else {
      TRY_ASSIGN(count,
                 count_query(*conn,
                             with_range("SELECT COUNT(*) FROM uncategorized_triggers WHERE "
                                        "uncategorized_triggers.trigger_id IN (",
                                        ");"),
                             range.from, range.to));
    }
    TRY_ASSIGN(pages, page_count(count, limit));
    TRY_ASSIGN(int64_t offset, page_offset(limit, current_page));
    std::optional<std::vector<int64_t>> ids;
    if (marked) {
      ids.emplace();
      TRY(marked->descending(INT64_MIN, INT64_MAX, std::max<int64_t>(offset, 0),
                             [&](int64_t id) -> Result<bool> {
                               ids->push_back(id);
                               return static_cast<int64_t>(ids->size()) < limit;
                             }));
    }
    TRY_ASSIGN(rows, rows_by_id_or_plain(
                         *conn, ids, nullptr,
                         with_range("SELECT triggers.id, title, url, bundle_identifier, "
                                    "executable_name, date_from, date_to FROM "
                                    "uncategorized_triggers INNER JOIN triggers ON triggers.id = "
                                    "uncategorized_triggers.trigger_id WHERE triggers.id IN (",
                                    ") ORDER BY uncategorized_triggers.trigger_id DESC LIMIT ?3 "
                                    "OFFSET ?4;"),
                         range.from, range.to, limit, offset));
  }
  return trigger_page_json(pages, rows);
}

}  // namespace tamolu::commands
