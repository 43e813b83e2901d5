// The report and listing commands. Each reads its arguments, holds the
// connection lock for its statements and the row reading only, and writes
// its JSON after the lock is released. Nothing here writes to the database.
#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "app/app.h"
#include "commands/commands.h"
#include "commands/select_records.h"

namespace tamolu::commands {

namespace {

using db::Connection;
using db::Statement;
using db::StepResult;

// Range statements over `triggers`, written so an index serves them.
//
// The rows wanted are those with date_from >= ?1 and date_to <= ?2 (stored
// texts, compared as text). Either bound alone leaves a scan over everything
// after, or before, the range. A span normally ends after it starts, and
// then date_from <= date_to <= ?2 bounds date_from on both sides, which the
// index on (date_from, date_to) answers directly. The other rows, spans that
// end before they start (date_from > ?2 >= date_to), are rare and sit in a
// partial index of their own; the unary + keeps the planner off the
// date_from index there (which would scan every later span) and changes no
// comparison, as the bounds are always stored-form texts. The two branches
// are disjoint (date_from <= ?2 against date_from > ?2) and together give
// exactly the rows of the plain condition.
constexpr std::string_view kRangeIds =
    "SELECT id FROM triggers WHERE date_from >= ?1 AND date_from <= ?2 AND date_to <= ?2 "
    "UNION ALL "
    "SELECT id FROM triggers WHERE date_from > date_to AND date_to <= ?2 AND +date_from > ?2 "
    "AND +date_from >= ?1";

// The day views (the dashboard's table and timeline) also show the piece of
// a span that runs over a local midnight of the range, as its seconds are
// booked to both days: a span that starts before the range is cut at the
// first midnight in it (?3), one that ends after the range at the last
// midnight in it (?5). The range's last second counts up to the midnight
// after it, so a day asked as 00:00:00..23:59:59 holds its spans up to
// midnight. Only pieces that keep some time are listed.
//
// These rows are disjoint from the plain range's (each starts before ?1 or
// ends after ?2) and from each other. A span that runs over an instant
// either starts within the hour before it, a date_from range the
// (date_from, date_to) index serves, or is longer than 57.6 minutes
// (0.04 days) and sits in a small partial index of its own. Ending after the
// range, the span runs over ?2 and starts from ?6, the later of ?1 and an
// hour before ?2; starting before it, it runs over ?3 and starts after ?4,
// an hour before ?3.
constexpr std::string_view kCutIds =
    " UNION ALL "
    "SELECT id FROM triggers WHERE date_from >= ?6 AND date_from < ?5 AND date_to > ?2 "
    "AND date_from < date_to "
    "UNION ALL "
    "SELECT id FROM triggers INDEXED BY triggers_longer_than_an_hour WHERE "
    "julianday(date_to) - julianday(date_from) >= 0.04 AND date_to > ?2 AND date_from < ?6 "
    "AND date_from >= ?1 AND date_from < ?5 "
    "UNION ALL "
    "SELECT id FROM triggers WHERE date_from > ?4 AND date_from < ?1 AND date_to > ?3 "
    "AND (date_to <= ?2 OR ?3 < ?5) "
    "UNION ALL "
    "SELECT id FROM triggers INDEXED BY triggers_longer_than_an_hour WHERE "
    "julianday(date_to) - julianday(date_from) >= 0.04 AND date_to > ?3 AND date_from <= ?4 "
    "AND date_from < ?1 AND (date_to <= ?2 OR ?3 < ?5)";

// Whether a row's stored dates lie outside the range, compared as the
// statements above compare them; the reader cuts those ends. The unary +
// only spares the column's numeric affinity a conversion attempt on the
// bound text for every row: a stored-form text never looks numeric, so it
// stays a text either way and every comparison comes out the same.
constexpr std::string_view kCutColumns = "+triggers.date_from < ?1, +triggers.date_to > ?2";

// The rows of with_day_range's statements with other columns than the id,
// straight from the branches (so an index that holds the columns serves them).
std::string day_range_rows(std::string_view columns) {
  std::string sql(kRangeIds);
  sql += kCutIds;
  const std::string from = "SELECT id FROM";
  const std::string to = "SELECT " + std::string(columns) + " FROM";
  for (size_t at = 0; (at = sql.find(from, at)) != std::string::npos; at += to.size())
    sql.replace(at, from.size(), to);
  return sql;
}

std::string with_range(std::string_view head, std::string_view tail) {
  std::string sql(head);
  sql += kRangeIds;
  sql += tail;
  return sql;
}

std::string with_day_range(std::string_view head, std::string_view tail) {
  std::string sql(head);
  sql += kRangeIds;
  sql += kCutIds;
  sql += tail;
  return sql;
}

// A day view's range: the instants asked, the local midnights a span is cut
// at, all in stored form for binding as ?1 to ?6 (bind()).
struct DayWindow {
  db::Instant from, to, first_midnight, last_midnight;
  std::string from_text, to_text, first_text, before_first_text, last_text, ending_from_text;

  template <class... More>
  Status bind(Statement& s, const More&... more) const {
    return s.bind_all(from_text, to_text, first_text, before_first_text, last_text,
                      ending_from_text, more...);
  }

  // Cuts a span's ends where the statement marked them outside the range.
  void clip(db::Instant& date_from, db::Instant& date_to, bool starts_before,
            bool ends_after) const {
    if (starts_before) date_from = first_midnight;
    if (ends_after && date_to > last_midnight) date_to = last_midnight;
  }
};

Result<DayWindow> read_day_window(const Args& args) {
  using std::chrono::hours;
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  TRY_ASSIGN(db::Instant from, args.date_time("from"));
  TRY_ASSIGN(db::Instant to, args.date_time("to"));
  DayWindow w;
  w.from = from;
  w.to = to;
  // The first midnight at or after `from`, the last at or before one second
  // after `to`.
  w.first_midnight = db::next_local_midnight(from - nanoseconds(1));
  TRY_ASSIGN(w.last_midnight, db::local_day_start(db::local_day(to + seconds(1))));
  w.from_text = db::format_stored_instant(from);
  w.to_text = db::format_stored_instant(to);
  w.first_text = db::format_stored_instant(w.first_midnight);
  w.before_first_text = db::format_stored_instant(w.first_midnight - hours(1));
  w.last_text = db::format_stored_instant(w.last_midnight);
  w.ending_from_text = db::format_stored_instant(std::max(from, to - hours(1)));
  return w;
}

// Below this many lookups by id (a few milliseconds), a page does them
// rather than count the spans to prove their ids dense (read_span_ids).
constexpr int64_t kLookupsBeforeDensity = 20000;

constexpr const char* kTriggerKeywordsSql =
    "SELECT trigger_keywords.keyword_id, keywords.keyword, keywords.check_in_title, "
    "keywords.check_in_url, keywords.check_in_executable_name, keywords.is_productive, "
    "keywords.is_disabled FROM trigger_keywords LEFT JOIN keywords ON trigger_keywords.keyword_id = "
    "keywords.id WHERE trigger_keywords.trigger_id = ?1;";

Json dump_list(const auto& rows) {
  Json out = Json::array();
  for (const auto& r : rows) out.push_back(to_json(r));
  return out;
}

Result<int64_t> count_rows(Statement& s) {
  TRY_ASSIGN(StepResult step, s.step());
  if (step == StepResult::kDone) return make_error(db::kNoRows);
  return s.get_int64(0);
}

template <class... Args>
Result<int64_t> count_query(Connection& conn, std::string_view sql, const Args&... args) {
  TRY_ASSIGN(Statement s, conn.prepare(sql));
  TRY(s.bind_all(args...));
  return count_rows(s);
}

// Columns first..first+5: title, url, bundle_identifier, executable_name,
// date_from, date_to.
Status read_trigger_columns(const Statement& s, int first, TriggerRow& r) {
  TRY_ASSIGN(r.title, s.get_opt_text(first));
  TRY_ASSIGN(r.url, s.get_opt_text(first + 1));
  TRY_ASSIGN(r.bundle_identifier, s.get_opt_text(first + 2));
  TRY_ASSIGN(r.executable_name, s.get_opt_text(first + 3));
  TRY_ASSIGN(r.date_from, read_instant_column(s, first + 4));
  TRY_ASSIGN(r.date_to, read_instant_column(s, first + 5));
  return {};
}

Result<std::vector<KeywordRow>> keywords_of(Statement& keywords, int64_t trigger_id) {
  TRY(keywords.reset());
  TRY(keywords.bind(1, trigger_id));
  return map_trigger_keyword_rows(keywords);
}

// Steps a bound page statement whose columns are id, title, url,
// bundle_identifier, executable_name, date_from, date_to. With a keyword
// statement, each trigger gets its keywords; without, an empty list. With a
// day window, columns 7 and 8 are the cut marks of kCutColumns.
Result<std::vector<TriggerRow>> read_trigger_page(Statement& page, Statement* keywords,
                                                  const DayWindow* window = nullptr) {
  std::vector<TriggerRow> rows;
  for (;;) {
    TRY_ASSIGN(StepResult step, page.step());
    if (step == StepResult::kDone) return rows;
    TriggerRow r;
    TRY_ASSIGN(r.id, page.get_int64(0));
    if (keywords) {
      TRY_ASSIGN(r.keywords, keywords_of(*keywords, r.id));
    }
    TRY(read_trigger_columns(page, 1, r));
    if (window) {
      TRY_ASSIGN(bool starts_before, page.get_bool(7));
      TRY_ASSIGN(bool ends_after, page.get_bool(8));
      window->clip(r.date_from, r.date_to, starts_before, ends_after);
    }
    rows.push_back(std::move(r));
  }
}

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

// Which span ids exist, told a chunk of ids at a time for ids that are
// mostly taken (after spans were deleted, or with links left behind): a
// chunk whose ids are all taken is told by counting its entries on the id
// index (a few microseconds), in the others each id is looked up.
class SpansPresent {
 public:
  static constexpr int64_t kChunk = 4096;

  explicit SpansPresent(Connection& conn) : conn_(conn) {}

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
  std::optional<Statement> count_, find_;
  std::unordered_map<int64_t, bool> full_;  // by chunk
  std::optional<std::pair<int64_t, bool>> last_;
};

// Distinct span ids as a bitmap over their range, read from a statement's
// column 0: a category's or keyword's links, already in key order.
struct IdSet {
  int64_t low = 0;  // the id of bit 0
  std::vector<uint64_t> words;
  int64_t members = 0;  // distinct ids
  int64_t rows = 0;     // rows read, NULLs included

  bool has(int64_t id) const {
    if (id < low) return false;
    const uint64_t at = static_cast<uint64_t>(id) - static_cast<uint64_t>(low);
    return at / 64 < words.size() && (words[at / 64] >> (at % 64) & 1);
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
        TRY_ASSIGN(bool more, visit(static_cast<int64_t>(static_cast<uint64_t>(low) + w * 64 +
                                                         static_cast<uint64_t>(bit))));
        if (!more) return {};
      }
    }
    return {};
  }

 private:
  // The bits of the ids within [from, to]; false when there are none.
  bool bits_within(int64_t from, int64_t to, uint64_t& first, uint64_t& last) const {
    if (words.empty() || to < low || from > to) return false;
    const uint64_t top = words.size() * 64 - 1;
    first = from <= low ? 0 : static_cast<uint64_t>(from) - static_cast<uint64_t>(low);
    last = std::min<uint64_t>(top, static_cast<uint64_t>(to) - static_cast<uint64_t>(low));
    return first <= last;
  }
  uint64_t word_within(uint64_t w, uint64_t first, uint64_t last) const {
    uint64_t word = words[w];
    if (w == last / 64 && last % 64 != 63) word &= (uint64_t{2} << (last % 64)) - 1;
    if (w == first / 64) word &= ~uint64_t{0} << (first % 64);
    return word;
  }
};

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
// With dense span ids the page is placed by position; otherwise each id
// from the top is told present (SpansPresent).
Result<std::vector<int64_t>> existing_ids_descending(Connection& conn, const IdSet& set,
                                                     int64_t offset, int64_t limit) {
  offset = std::max<int64_t>(offset, 0);
  std::vector<int64_t> ids;
  TRY_ASSIGN(SpanIds spans, read_span_ids(conn, worth_telling_density(offset, limit)));
  auto take = [&](int64_t id) -> Result<bool> {
    ids.push_back(id);
    return static_cast<int64_t>(ids.size()) < limit;
  };
  if (spans.dense) {
    TRY(set.descending(spans.min, spans.max, offset, take));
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

// The first and last local day of a from/to argument pair.
struct DayRange {
  std::string first, last;
};

Result<DayRange> read_day_range(const Args& args) {
  TRY_ASSIGN(db::Instant from, args.date_time("from"));
  TRY_ASSIGN(db::Instant to, args.date_time("to"));
  return DayRange{db::local_day(from), db::local_day(to)};
}

struct InstantRange {
  std::string from, to;  // stored form
};

Result<InstantRange> read_instant_range(const Args& args) {
  TRY_ASSIGN(db::Instant from, args.date_time("from"));
  TRY_ASSIGN(db::Instant to, args.date_time("to"));
  return InstantRange{db::format_stored_instant(from), db::format_stored_instant(to)};
}

// `select_keywords` and `select_keyword_by_id` list check_in_url before
// check_in_title.
Result<KeywordRow> read_keyword_url_first(const Statement& s) {
  KeywordRow r;
  TRY_ASSIGN(r.id, s.get_int64(0));
  TRY_ASSIGN(r.keyword, s.get_text(1));
  TRY_ASSIGN(r.check_in_url, s.get_bool(2));
  TRY_ASSIGN(r.check_in_title, s.get_bool(3));
  TRY_ASSIGN(r.check_in_executable_name, s.get_bool(4));
  TRY_ASSIGN(r.is_productive, s.get_opt_bool(5));
  TRY_ASSIGN(r.is_disabled, s.get_bool(6));
  return r;
}

// A total over one id: the sum, or null when the GROUP BY yields no row.
Result<Json> id_total(App& app, const Args& args, std::string_view sql) {
  TRY_ASSIGN(int64_t id, args.i64("id"));
  TRY_ASSIGN(DayRange days, read_day_range(args));
  std::optional<int64_t> total;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(Statement s, conn->prepare(sql));
    TRY(s.bind_all(id, days.first, days.last));
    TRY_ASSIGN(StepResult step, s.step());
    if (step == StepResult::kRow) {
      TRY_ASSIGN(total, s.get_int64(0));
    }
  }
  return total ? Json(*total) : Json(nullptr);
}

}  // namespace

// --- keyword and category reads ---

Result<Json> select_keywords(App& app, const Args&) {
  std::vector<KeywordRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY(db::query_each(*conn,
                       "SELECT id, keyword, check_in_url, check_in_title, check_in_executable_name, "
                       "is_productive, is_disabled FROM keywords ORDER BY keyword ASC;",
                       [&](Statement& s) -> Status {
                         TRY_ASSIGN(KeywordRow r, read_keyword_url_first(s));
                         rows.push_back(std::move(r));
                         return {};
                       }));
  }
  return tamolu::to_json(rows);
}

Result<Json> select_keyword_by_id(App& app, const Args& args) {
  TRY_ASSIGN(int64_t id, args.i64("keywordId"));
  KeywordRow row;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(row, db::query_row(*conn,
                                  "SELECT id, keyword, check_in_url, check_in_title, "
                                  "check_in_executable_name, is_productive, is_disabled FROM "
                                  "keywords WHERE id = ?1;",
                                  read_keyword_url_first, id));
  }
  return tamolu::to_json(row);
}

Result<Json> select_category_keywords(App& app, const Args& args) {
  TRY_ASSIGN(int64_t id, args.i64("categoryId"));
  std::vector<KeywordRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(Statement s,
               conn->prepare("SELECT category_keywords.keyword_id, keywords.keyword, "
                             "keywords.check_in_title, keywords.check_in_url, "
                             "keywords.check_in_executable_name, keywords.is_productive, "
                             "keywords.is_disabled FROM category_keywords INNER JOIN keywords ON "
                             "category_keywords.keyword_id = keywords.id WHERE "
                             "category_keywords.category_id = ?1"));
    TRY(s.bind(1, id));
    TRY_ASSIGN(rows, map_trigger_keyword_rows(s));
  }
  return tamolu::to_json(rows);
}

Result<Json> select_keyword_categories(App& app, const Args& args) {
  TRY_ASSIGN(int64_t id, args.i64("keywordId"));
  std::vector<CategoryRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(Statement s,
               conn->prepare("SELECT category_keywords.category_id as id, categories.name FROM "
                             "category_keywords INNER JOIN categories ON categories.id = "
                             "category_keywords.category_id WHERE category_keywords.keyword_id = "
                             "?1;"));
    TRY(s.bind(1, id));
    TRY_ASSIGN(rows, map_category_rows(s));
  }
  return tamolu::to_json(rows);
}

Result<Json> select_categories(App& app, const Args& args) {
  TRY_ASSIGN(std::optional<std::string> search, args.opt_text("search"));
  std::vector<CategoryRow> rows;
  {
    auto conn = app.state->connection.lock();
    Result<Statement> s =
        search ? conn->prepare("SELECT id, name FROM categories WHERE LOWER(categories.name) LIKE "
                               "LOWER(?1) AND id > 1;")
               : conn->prepare("SELECT id, name FROM categories WHERE id > 1;");
    if (!s) return s.error();
    // The search text is a LIKE pattern as typed: its own % and _ match too.
    if (search) TRY(s->bind(1, "%" + *search + "%"));
    TRY_ASSIGN(rows, map_category_rows(*s));
  }
  return tamolu::to_json(rows);
}

Result<Json> select_category_by_id(App& app, const Args& args) {
  TRY_ASSIGN(int64_t id, args.i64("id"));
  CategoryRow row;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(row, db::query_row(*conn, "SELECT id, name FROM categories WHERE id = ?;",
                                  [](Statement& s) { return read_category_columns(s); }, id));
  }
  return tamolu::to_json(row);
}

// --- day-range reports ---

Result<Json> select_category_reports(App& app, const Args& args) {
  return id_total(app, args,
                  "SELECT SUM(seconds) FROM daily_category_reports WHERE "
                  "daily_category_reports.category_id = ?1 AND daily_category_reports.date_created "
                  ">= ?2 AND daily_category_reports.date_created <= ?3 GROUP BY "
                  "daily_category_reports.category_id;");
}

Result<Json> select_keyword_reports(App& app, const Args& args) {
  return id_total(app, args,
                  "SELECT SUM(seconds) FROM daily_keyword_reports WHERE "
                  "daily_keyword_reports.keyword_id = ?1 AND daily_keyword_reports.date_created >= "
                  "?2 AND daily_keyword_reports.date_created <= ?3 GROUP BY "
                  "daily_keyword_reports.keyword_id;");
}

namespace {

// A list of report rows over the days of a from/to pair, one per row of `sql`.
template <class Row>
Result<Json> day_range_list(App& app, const Args& args, std::string_view sql,
                            Result<Row> (*read)(const Statement&)) {
  TRY_ASSIGN(DayRange days, read_day_range(args));
  std::vector<Row> rows;
  {
    auto conn = app.state->connection.lock();
    TRY(db::query_each(
        *conn, sql,
        [&](Statement& s) -> Status {
          TRY_ASSIGN(Row r, read(s));
          rows.push_back(std::move(r));
          return {};
        },
        days.first, days.last));
  }
  return dump_list(rows);
}

Result<KeywordReportRow> read_keyword_report(const Statement& s) {
  KeywordReportRow r;
  TRY_ASSIGN(r.id, s.get_int64(0));
  TRY_ASSIGN(r.keyword, s.get_text(1));
  TRY_ASSIGN(r.is_productive, s.get_opt_bool(2));
  TRY_ASSIGN(r.seconds, s.get_int64(3));
  return r;
}

Result<CategoryReportRow> read_category_report(const Statement& s) {
  CategoryReportRow r;
  TRY_ASSIGN(r.id, s.get_opt_int64(0));
  TRY_ASSIGN(r.name, s.get_opt_text(1));
  TRY_ASSIGN(r.seconds, s.get_int64(2));
  return r;
}

}  // namespace

Result<Json> select_daily_keyword_reports(App& app, const Args& args) {
  return day_range_list(
      app, args,
      "SELECT daily_keyword_reports.keyword_id, keywords.keyword, keywords.is_productive, "
      "SUM(daily_keyword_reports.seconds) as seconds FROM daily_keyword_reports INNER JOIN "
      "keywords ON keywords.id = daily_keyword_reports.keyword_id WHERE "
      "daily_keyword_reports.date_created >= ?1 AND daily_keyword_reports.date_created <= ?2 "
      "GROUP BY daily_keyword_reports.keyword_id ORDER BY seconds DESC;",
      read_keyword_report);
}

Result<Json> select_daily_category_reports(App& app, const Args& args) {
  return day_range_list(
      app, args,
      "SELECT daily_category_reports.category_id, categories.name, "
      "SUM(daily_category_reports.seconds) as seconds FROM daily_category_reports LEFT JOIN "
      "categories ON daily_category_reports.category_id = categories.id WHERE "
      "daily_category_reports.category_id != 1 AND daily_category_reports.date_created >= ?1 "
      "AND daily_category_reports.date_created <= ?2 GROUP BY "
      "daily_category_reports.category_id ORDER BY seconds DESC;",
      read_category_report);
}

Result<Json> select_daily_productivity_reports(App& app, const Args& args) {
  TRY_ASSIGN(DayRange days, read_day_range(args));
  int64_t productive = 0, unproductive = 0, neutral = 0, focused = 0;
  {
    auto conn = app.state->connection.lock();
    auto sum = [&](const char* sql) -> Result<int64_t> {
      return db::query_row(*conn, sql, [](Statement& s) { return s.get_int64(0); }, days.first,
                           days.last);
    };
    TRY_ASSIGN(neutral, sum("SELECT COALESCE(SUM(seconds), 0) FROM daily_category_reports WHERE "
                            "category_id = 0 AND date_created >= ?1 AND date_created <= ?2;"));
    TRY_ASSIGN(focused, sum("SELECT COALESCE(SUM(seconds), 0) FROM daily_category_reports WHERE "
                            "category_id = 1 AND date_created >= ?1 AND date_created <= ?2;"));
    TRY(db::query_each(
        *conn,
        "SELECT daily_keyword_reports.seconds, keywords.is_productive FROM daily_keyword_reports "
        "INNER JOIN keywords ON keywords.id = daily_keyword_reports.keyword_id WHERE date_created "
        ">= ?1 AND date_created <= ?2;",
        [&](Statement& s) -> Status {
          TRY_ASSIGN(int64_t seconds, s.get_int64(0));
          TRY_ASSIGN(std::optional<bool> mark, s.get_opt_bool(1));
          int64_t& into = !mark ? neutral : (*mark ? productive : unproductive);
          if (__builtin_add_overflow(into, seconds, &into)) return make_error("integer overflow");
          return {};
        },
        days.first, days.last));
  }
  TRY_ASSIGN(ProductivityReport report,
             make_productivity_report(productive, unproductive, neutral, focused));
  return to_json(report);
}

// --- timeline ---

// The timeline's rows: one per trigger and linked keyword (one with no
// productivity for a trigger without links), in trigger id order, cut to
// the window. Focused rows have no productivity.
//
// A short range is one statement that joins the links, the focus marks and
// the keywords to each span it finds by date. Over weeks or a year that is
// three lookups for each of up to a million spans; there the spans are read
// in id order with one pass over the table, and the links and focus marks of
// the same id stretch with one ordered pass over each index, merged by id.
// A conversion error may then surface on another row than the join's first.
// Both give the same rows.
constexpr auto kMergeTimelineFrom = std::chrono::hours(24 * 31);

Status read_timeline_rows_joined(Connection& conn, const DayWindow& window,
                                 TimelineGrouper& rows) {
  // The focus join compares against +triggers.id: focused_triggers.trigger_id
  // has no declared type, and without the + the affinity rules keep its
  // index out.
  const std::string sql = with_day_range(
      "SELECT triggers.date_from, triggers.date_to, focused_triggers.trigger_id, "
      "keywords.is_productive, " + std::string(kCutColumns) +
      " FROM triggers LEFT JOIN focused_triggers ON +triggers.id = "
      "focused_triggers.trigger_id LEFT JOIN trigger_keywords ON trigger_keywords.trigger_id = "
      "triggers.id LEFT JOIN keywords ON keywords.id = trigger_keywords.keyword_id WHERE "
      "triggers.id IN (",
      ") ORDER BY triggers.id;");
  return db::query_each(
      conn, sql,
      [&](Statement& s) -> Status {
        TimelineRow r;
        TRY_ASSIGN(r.date_from, read_instant_column(s, 0));
        TRY_ASSIGN(r.date_to, read_instant_column(s, 1));
        TRY_ASSIGN(bool starts_before, s.get_bool(4));
        TRY_ASSIGN(bool ends_after, s.get_bool(5));
        window.clip(r.date_from, r.date_to, starts_before, ends_after);
        r.seconds = db::whole_seconds_between(r.date_from, r.date_to);
        r.is_focused = !s.is_null(2);
        TRY_ASSIGN(std::optional<bool> mark, s.get_opt_bool(3));
        if (!r.is_focused) r.productivity = mark;
        rows.add(r);
        return {};
      },
      window.from_text, window.to_text, window.first_text, window.before_first_text,
      window.last_text, window.ending_from_text);
}

// The wide range's spans. The statement is the day range's, with the dates
// first so that a date that does not convert names the column the joined
// statement names. Two things that together cost about as much as stepping
// a million spans are left out of SQL: the main branch's end bound
// compares without the column's numeric affinity (which would try to read
// the bound as a number on every row; a stored-form text never reads as
// one, so the rows are the same), and the cut marks are compared here, on
// the texts just read, exactly as the statement's text comparison would.
std::string wide_timeline_span_rows() {
  std::string sql = day_range_rows("date_from, date_to, id") + ";";
  constexpr std::string_view plain = " AND date_to <= ?2 UNION ALL";
  if (auto at = sql.find(plain); at != std::string::npos) sql.insert(at + 5, "+");
  return sql;
}

struct WideSpan {
  int64_t id;
  db::Instant from, to;
};

Status read_wide_timeline_spans(Connection& conn, const DayWindow& window,
                                std::vector<WideSpan>& spans) {
  // Back to back, a span mostly starts with the text the one before ended
  // with, which is then not parsed again.
  std::string last_end;
  db::Instant last_end_at{};
  bool have_last_end = false;
  return db::query_each(conn, wide_timeline_span_rows(), [&](Statement& s) -> Status {
    WideSpan span;
    // Each column is read once, in place; a date that is no text takes the
    // reader's error.
    const std::optional<std::string_view> from_text = text_in_place(s, 0);
    if (!from_text) return read_instant_column(s, 0).error();
    if (have_last_end && *from_text == last_end) {
      span.from = last_end_at;
    } else {
      TRY_ASSIGN(span.from, parse_instant_column(*from_text, 0));
    }
    const std::optional<std::string_view> to_text = text_in_place(s, 1);
    if (!to_text) return read_instant_column(s, 1).error();
    TRY_ASSIGN(span.to, parse_instant_column(*to_text, 1));
    const bool starts_before = *from_text < window.from_text;
    const bool ends_after = *to_text > window.to_text;
    last_end.assign(*to_text);
    last_end_at = span.to;
    have_last_end = true;
    // The rowid: always an integer.
    span.id = sqlite3_column_int64(s.raw(), 2);
    window.clip(span.from, span.to, starts_before, ends_after);
    spans.push_back(span);
    return {};
  }, window.from_text, window.to_text, window.first_text, window.before_first_text,
     window.last_text, window.ending_from_text);
}

// A cursor over the rows of an id-ordered statement whose column 0 is a
// trigger id, standing only on the rows that can equal one: an integer, or
// a real of integral value (which compares equal to that integer). Any
// other value matches no span in the join either and is stepped over.
class IdCursor {
 public:
  explicit IdCursor(Statement& s) : s_(s) {}
  bool more() const { return more_; }
  int64_t id() const { return id_; }

  Status next() {
    for (;;) {
      TRY_ASSIGN(StepResult step, s_.step());
      more_ = step == StepResult::kRow;
      if (!more_) return {};
      // Read as text_in_place reads, for the same reason.
      sqlite3_value* value = sqlite3_column_value(s_.raw(), 0);
      const int type = sqlite3_value_type(value);
      if (type == SQLITE_INTEGER) {
        id_ = sqlite3_value_int64(value);
        return {};
      }
      if (type == SQLITE_FLOAT) {
        const double v = sqlite3_value_double(value);
        // [-2^63, 2^63): the doubles that convert to an int64 exactly.
        if (v >= -9223372036854775808.0 && v < 9223372036854775808.0 &&
            static_cast<double>(static_cast<int64_t>(v)) == v) {
          id_ = static_cast<int64_t>(v);
          return {};
        }
      }
    }
  }
  // Skips rows before `target`; true when the cursor stands on it.
  Result<bool> seek(int64_t target) {
    while (more_ && id_ < target) TRY(next());
    return more_ && id_ == target;
  }

 private:
  Statement& s_;
  bool more_ = true;
  int64_t id_ = 0;
};

Status read_timeline_rows_merged(Connection& conn, const DayWindow& window,
                                 TimelineGrouper& rows) {
  std::vector<WideSpan> spans;
  TRY(read_wide_timeline_spans(conn, window, spans));
  // The spans come in the order of the date index, which holds all three
  // columns; a tracker writes them in id order too, so the sort is most
  // often only the check.
  auto by_id = [](const WideSpan& a, const WideSpan& b) { return a.id < b.id; };
  if (!std::is_sorted(spans.begin(), spans.end(), by_id))
    std::sort(spans.begin(), spans.end(), by_id);
  if (spans.empty()) return {};
  const int64_t first = spans.front().id, last = spans.back().id;

  // Keyword marks, read as the join would read them: only when a listed
  // span uses the keyword, and a mark that does not convert names the
  // column the joined statement names (index 3).
  struct Mark {
    Result<std::optional<bool>> value = std::optional<bool>();
  };
  std::unordered_map<int64_t, Mark> marks;
  TRY(db::query_each(conn, "SELECT id, NULL, NULL, is_productive FROM keywords;",
                     [&](Statement& s) -> Status {
                       TRY_ASSIGN(int64_t id, s.get_int64(0));
                       marks[id].value = s.get_opt_bool(3);
                       return {};
                     }));

  TRY_ASSIGN(Statement links,
             conn.prepare("SELECT trigger_id, keyword_id FROM trigger_keywords INDEXED BY "
                          "trigger_keywords_by_trigger WHERE trigger_id >= ?1 AND trigger_id <= ?2 "
                          "ORDER BY trigger_id;"));
  TRY(links.bind_all(first, last));
  TRY_ASSIGN(Statement focused,
             conn.prepare("SELECT trigger_id FROM focused_triggers WHERE trigger_id >= ?1 AND "
                          "trigger_id <= ?2 ORDER BY trigger_id;"));
  TRY(focused.bind_all(first, last));
  IdCursor link{links}, focus{focused};
  TRY(link.next());
  TRY(focus.next());

  for (const WideSpan& span : spans) {
    TimelineRow r;
    r.date_from = span.from;
    r.date_to = span.to;
    r.seconds = db::whole_seconds_between(span.from, span.to);
    TRY_ASSIGN(r.is_focused, focus.seek(span.id));
    TRY_ASSIGN(bool linked, link.seek(span.id));
    if (!linked) {
      rows.add(r);
      continue;
    }
    while (link.more() && link.id() == span.id) {
      // The join finds a keyword only by an integer id; any other value
      // leaves the row without one.
      std::optional<bool> mark;
      sqlite3_value* keyword = sqlite3_column_value(links.raw(), 1);
      if (sqlite3_value_type(keyword) == SQLITE_INTEGER) {
        auto found = marks.find(sqlite3_value_int64(keyword));
        if (found != marks.end()) {
          if (!found->second.value) return found->second.value.error();
          mark = *found->second.value;
        }
      }
      if (!r.is_focused) r.productivity = mark;
      rows.add(r);
      TRY(link.next());
    }
  }
  return {};
}

Result<Json> select_timeline_triggers(App& app, const Args& args) {
  TRY_ASSIGN(DayWindow window, read_day_window(args));
  Timeline timeline;
  {
    auto conn = app.state->connection.lock();
    TimelineGrouper rows;
    if (window.to - window.from >= kMergeTimelineFrom) {
      TRY(read_timeline_rows_merged(*conn, window, rows));
    } else {
      TRY(read_timeline_rows_joined(*conn, window, rows));
    }
    TRY_ASSIGN(timeline, rows.finish());
  }
  return to_json(timeline);
}

// --- trigger pages ---

// Over a range that holds most of the spans (weeks to a year), counting
// the listed rows walks an index entry for each, and the page's IN list
// gathers every id before it can order them. There the spans left out are
// few: those that start before the range or end after it, less the pieces
// over its midnights that the day view shows. Probed with a cap on each
// side, they are read instead, and the count is the table's less theirs;
// with dense ids the page's ids follow from the table's bounds, else from
// counts of the id index a chunk at a time. The branches
// of the range are disjoint, so the plain count counts each listed span once.
constexpr auto kComplementTriggerPageFrom = std::chrono::hours(24 * 31);
constexpr int64_t kSpansLeftOutAtMost = 20000;

// The spans the window leaves out, in descending id order; none when there
// are more than kSpansLeftOutAtMost on a side.
Result<std::optional<std::vector<int64_t>>> spans_left_out(Connection& conn,
                                                            const DayWindow& window) {
  TRY_ASSIGN(Statement probe,
             conn.prepare("SELECT (SELECT COUNT(*) FROM (SELECT 1 FROM triggers WHERE date_from < "
                          "?1 LIMIT ?3)), (SELECT COUNT(*) FROM (SELECT 1 FROM triggers WHERE "
                          "date_to > ?2 LIMIT ?3));"));
  TRY(probe.bind_all(window.from_text, window.to_text, kSpansLeftOutAtMost + 1));
  TRY_ASSIGN(StepResult probed, probe.step());
  if (probed != StepResult::kRow || sqlite3_column_int64(probe.raw(), 0) > kSpansLeftOutAtMost ||
      sqlite3_column_int64(probe.raw(), 1) > kSpansLeftOutAtMost)
    return std::optional<std::vector<int64_t>>();
  std::vector<int64_t> outside, cut;
  auto into = [](std::vector<int64_t>& ids) {
    return [&ids](Statement& s) -> Status {
      ids.push_back(sqlite3_column_int64(s.raw(), 0));
      return {};
    };
  };
  // Sorted here: asked to order (or to merge for a UNION), the planner
  // walks the whole table in id order.
  TRY(db::query_each(conn,
                     "SELECT id FROM triggers WHERE date_from < ?1 UNION ALL SELECT id FROM "
                     "triggers WHERE date_to > ?2;",
                     into(outside), window.from_text, window.to_text));
  std::sort(outside.begin(), outside.end(), std::greater<>());
  outside.erase(std::unique(outside.begin(), outside.end()), outside.end());
  // kCutIds without its leading UNION ALL.
  const std::string_view cut_branches = kCutIds.substr(kCutIds.find("SELECT"));
  TRY(db::query_each(conn, std::string(cut_branches) + ";", into(cut), window.from_text,
                     window.to_text, window.first_text, window.before_first_text,
                     window.last_text, window.ending_from_text));
  std::sort(cut.begin(), cut.end());
  std::vector<int64_t> left_out;
  for (int64_t id : outside)
    if (!std::binary_search(cut.begin(), cut.end(), id)) left_out.push_back(id);
  return std::optional<std::vector<int64_t>>(std::move(left_out));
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
  TRY_ASSIGN(int64_t current_page, args.i64("currentPage"));
  TRY_ASSIGN(int64_t limit, args.i64("limit"));
  TRY(check_limit(limit));
  int64_t pages = 0;
  std::vector<TriggerRow> rows;
  {
    auto conn = app.state->connection.lock();
    std::optional<std::vector<int64_t>> left_out;
    SpanIds spans;
    if (window.to - window.from >= kComplementTriggerPageFrom) {
      TRY_ASSIGN(left_out, spans_left_out(*conn, window));
      if (left_out) {
        TRY_ASSIGN(spans, read_span_ids(*conn, true));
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
//   are known (dense ids, read_span_ids: a walk of the id index);
// - sorting the links by the ends they join (about 20 steps a link, a
//   lookup each), quickest for a keyword with few links far apart.
// All order equal ends by id, newest first. The count is the links', as in
// the plain statement; pages are placed among the spans the links join.
// Telling density (a walk of the id index) costs about as much as 80,000
// steps; telling which of the links' spans exist when the ids are not dense
// (SpansPresent over the whole range), about 250,000.
constexpr double kStepsPerLookupWalked = 4, kStepsPerLinkRead = 1.5, kStepsPerLinkSorted = 20,
                 kStepsToTellDensity = 80000, kStepsToTellPresence = 250000;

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
  TRY_ASSIGN(int64_t current_page, args.i64("currentPage"));
  TRY_ASSIGN(int64_t limit, args.i64("limit"));
  TRY(check_limit(limit));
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
        // From the oldest only when the page lies so much nearer that end
        // that the walk saved pays for telling density.
        std::optional<int64_t> joined;
        if ((static_cast<double>(offset) - (links - static_cast<double>(offset))) * per_link >
            kStepsToTellDensity) {
          TRY_ASSIGN(SpanIds spans_now, read_span_ids(*conn, true));
          if (spans_now.dense) {
            joined = linked->count_within(spans_now.min, spans_now.max);
          } else if ((static_cast<double>(offset) - (links - static_cast<double>(offset))) *
                         per_link >
                     kStepsToTellPresence) {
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
  TRY_ASSIGN(int64_t current_page, args.i64("currentPage"));
  TRY_ASSIGN(int64_t limit, args.i64("limit"));
  TRY(check_limit(limit));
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
      TRY_ASSIGN(ids, existing_ids_descending(*conn, *linked, offset, limit));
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
    // are walked and told present a chunk of ids at a time.
    std::optional<std::vector<int64_t>> ids;
    if (limit > 0 && worth_telling_density(offset, limit)) {
      TRY_ASSIGN(SpanIds spans, read_span_ids(*conn, true));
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
        // The marks in id order, each told present by its chunk of ids.
        SpansPresent present(*conn);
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
                         "SELECT uncategorized_triggers.trigger_id, title, url, bundle_identifier, "
                         "executable_name, date_from, date_to FROM uncategorized_triggers INNER "
                         "JOIN triggers ON uncategorized_triggers.trigger_id = triggers.id ORDER "
                         "BY uncategorized_triggers.trigger_id DESC LIMIT ?1 OFFSET ?2;",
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
               conn->prepare("SELECT uncategorized_triggers.trigger_id, title, url, "
                             "bundle_identifier, executable_name, date_from, date_to FROM "
                             "uncategorized_triggers INNER JOIN triggers ON "
                             "uncategorized_triggers.trigger_id = triggers.id ORDER BY "
                             "uncategorized_triggers.trigger_id DESC LIMIT ?1;"));
    TRY(page.bind(1, limit));
    TRY_ASSIGN(rows, read_trigger_page(page, nullptr));
  }
  return dump_list(rows);
}

Result<Json> select_uncategorized_triggers_with_pagination(App& app, const Args& args) {
  TRY_ASSIGN(InstantRange range, read_instant_range(args));
  TRY_ASSIGN(int64_t current_page, args.i64("currentPage"));
  TRY_ASSIGN(int64_t limit, args.i64("limit"));
  TRY(check_limit(limit));
  int64_t pages = 0;
  std::vector<TriggerRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(int64_t count,
               count_query(*conn,
                           with_range("SELECT COUNT(*) FROM uncategorized_triggers WHERE "
                                      "uncategorized_triggers.trigger_id IN (",
                                      ");"),
                           range.from, range.to));
    TRY_ASSIGN(pages, page_count(count, limit));
    TRY_ASSIGN(int64_t offset, page_offset(limit, current_page));
    TRY_ASSIGN(Statement page,
               conn->prepare(with_range(
                   "SELECT triggers.id, title, url, bundle_identifier, executable_name, "
                   "date_from, date_to FROM uncategorized_triggers INNER JOIN triggers ON "
                   "triggers.id = uncategorized_triggers.trigger_id WHERE triggers.id IN (",
                   ") ORDER BY uncategorized_triggers.trigger_id DESC LIMIT ?3 OFFSET ?4;")));
    TRY(page.bind_all(range.from, range.to, limit, offset));
    TRY_ASSIGN(rows, read_trigger_page(page, nullptr));
  }
  return trigger_page_json(pages, rows);
}

}  // namespace tamolu::commands
