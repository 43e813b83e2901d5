#include "matcher/rematch.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <source_location>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/run_guarded.h"
#include "db/sqlite.h"
#include "db/time_format.h"
#include "matcher/matcher.h"
#include "db/day_split.h"

namespace tamolu::matcher {

namespace {

using db::DayCache;
using db::DayPart;

// Workers read-lock the matcher once per this many triggers rather than once
// per trigger: the command holds the connection, so a rebuild cannot start
// before the re-match ends and every batch sees the same matcher anyway.
constexpr size_t kLockBatch = 256;
// Chunks read ahead of the workers, at most; bounds the rows held in memory.
constexpr size_t kQueuedChunksPerWorker = 4;

struct PastTrigger {
  int64_t id = 0;
  std::optional<std::string> url, title, executable_name, bundle_identifier;
  db::Instant date_from{}, date_to{};
};

// What the matcher says of one trigger: its keyword, or none.
struct Outcome {
  int64_t trigger_id = 0;
  std::optional<int64_t> keyword_id;
};

// A day total's owner and day. Keyword ids and category ids are apart.
struct TotalKey {
  bool keyword = false;
  int64_t owner = 0;
  std::string day;
  bool operator==(const TotalKey&) const = default;
  bool operator<(const TotalKey& o) const {
    return std::tie(keyword, owner, day) < std::tie(o.keyword, o.owner, o.day);
  }
};
struct TotalKeyHash {
  size_t operator()(const TotalKey& k) const {
    return std::hash<std::string>()(k.day) ^ (std::hash<int64_t>()(k.owner) * 0x9e3779b97f4a7c15ULL) ^
           static_cast<size_t>(k.keyword);
  }
};
// A key is present once anything was booked on it, even 0 seconds: the
// tracker's upsert writes such a row too.
using Totals = std::unordered_map<TotalKey, int64_t, TotalKeyHash>;

// Rows as the command thread reads them: the column bytes copied into one
// buffer, a trigger's texts made and its dates parsed by the worker that
// matches it. The command thread reads every row and writes every change,
// so it is the one that bounds a re-match on two cores; what can be done
// beside the matching is done there.
struct RawRows {
  static constexpr int kTexts = 6;  // url, title, executable, bundle, from, to
  struct Row {
    int64_t id = 0;
    std::array<size_t, kTexts> at{};
    std::array<int64_t, kTexts> size{};  // -1: NULL
  };
  std::string bytes;
  std::vector<Row> rows;

  std::optional<std::string> text(const Row& r, int i) const {
    if (r.size[i] < 0) return std::nullopt;
    return std::string(bytes, r.at[i], static_cast<size_t>(r.size[i]));
  }
  std::string_view view(const Row& r, int i) const {
    return std::string_view(bytes).substr(r.at[i], static_cast<size_t>(r.size[i]));
  }
};

// A worker's answer for one chunk: the outcomes, or the first date of the
// chunk that does not read.
struct ChunkResult {
  std::vector<Outcome> outcomes;
  Status status;
};

struct Chunk {
  RawRows rows;
  ChunkResult* result = nullptr;  // where the worker puts its answer
};

// The command thread pushes chunks, the workers pop them. push() waits while
// the queue is full and answers false once the run has failed; pop() answers
// nothing once the rows are all read (or the run has failed).
class ChunkQueue {
 public:
  explicit ChunkQueue(size_t capacity) : capacity_(capacity) {}

  bool push(RawRows rows) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [&] { return failure_ || queue_.size() < capacity_; });
    if (failure_) return false;
    Chunk chunk{std::move(rows), &results_.emplace_back()};
    queue_.push_back(std::move(chunk));
    ready_.notify_one();
    return true;
  }

  std::optional<Chunk> pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return failure_ || done_ || !queue_.empty(); });
    if (failure_ || queue_.empty()) return std::nullopt;
    Chunk chunk = std::move(queue_.front());
    queue_.pop_front();
    room_.notify_one();
    return chunk;
  }

  void finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    ready_.notify_all();
  }

  void fail(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_) failure_ = std::move(text);
    queue_.clear();
    ready_.notify_all();
    room_.notify_all();
  }

  bool failed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_.has_value();
  }
  std::optional<std::string> failure() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
  }

  // The workers' answers, chunk by chunk in reading order. Read only after
  // every worker has been joined.
  std::deque<ChunkResult>& results() { return results_; }

 private:
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<Chunk> queue_;
  std::deque<ChunkResult> results_;  // a deque: elements never move
  size_t capacity_;
  bool done_ = false;
  std::optional<std::string> failure_;
};

// Joins the workers on every way out, after stopping them: they work on rows
// and totals that must outlive them.
class WorkerGroup {
 public:
  WorkerGroup(ChunkQueue& queue, size_t workers) : queue_(queue) { threads_.reserve(workers); }
  ~WorkerGroup() { join(); }
  void add(std::thread t) { threads_.push_back(std::move(t)); }
  void join() {
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }
  void stop() { queue_.fail("the re-match was stopped"); }

 private:
  ChunkQueue& queue_;
  std::vector<std::thread> threads_;
};

void book(Totals& totals, bool keyword, int64_t owner, const db::DayParts& parts) {
  for (const DayPart& part : parts) totals[TotalKey{keyword, owner, part.day}] += part.seconds;
}

// Matches the chunks a worker pops and adds their day totals to `totals`.
// `focused` is sorted.
void match_chunks(AppState& state, ChunkQueue& queue, const std::vector<int64_t>& focused,
                  const RematchOptions& options, Totals& totals) {
  DayCache days;
  while (auto chunk = queue.pop()) {
    const RawRows& raw = chunk->rows;
    const std::vector<RawRows::Row>& rows = raw.rows;
    std::vector<Outcome>& out = chunk->result->outcomes;
    out.reserve(rows.size());
    auto next_focused =
        rows.empty() ? focused.end() : std::lower_bound(focused.begin(), focused.end(), rows.front().id);
    PastTrigger t;
    size_t i = 0;
    while (i < rows.size()) {
      if (queue.failed()) return;
      const size_t end = std::min(rows.size(), i + kLockBatch);
      // Lock order: url, title, executable, map.
      auto url = state.url_matcher.read();
      auto title = state.title_matcher.read();
      auto executable = state.executable_matcher.read();
      auto entries = state.keyword_entries.read();
      for (; i < end; ++i) {
        const RawRows::Row& row = rows[i];
        t.id = row.id;
        t.url = raw.text(row, 0);
        t.title = raw.text(row, 1);
        t.executable_name = raw.text(row, 2);
        t.bundle_identifier = raw.text(row, 3);
        Result<db::Instant> from = db::parse_stored_instant(raw.view(row, 4));
        Result<db::Instant> to = from ? db::parse_stored_instant(raw.view(row, 5)) : from;
        if (!to) {
          chunk->result->status = to.error();
          break;
        }
        t.date_from = *from;
        t.date_to = *to;
        if (options.before_match) options.before_match(t.id);
        // The re-match's own order: url before title.
        const std::array<Haystack, 4> haystacks = {{{&t.url, &*url},
                                                    {&t.title, &*title},
                                                    {&t.executable_name, &*executable},
                                                    {&t.bundle_identifier, &*executable}}};
        const KeywordEntry* entry = choose_keyword_entry(haystacks, *entries);
        const db::DayParts parts = db::day_parts(days, t.date_from, t.date_to);
        if (entry) {
          book(totals, true, entry->id, parts);
          for (const auto& category : entry->categories) book(totals, false, category.first, parts);
          out.push_back({t.id, entry->id});
        } else {
          book(totals, false, 0, parts);
          out.push_back({t.id, std::nullopt});
        }
        while (next_focused != focused.end() && *next_focused < t.id) ++next_focused;
        if (next_focused != focused.end() && *next_focused == t.id) book(totals, false, 1, parts);
      }
      if (!chunk->result->status) break;
    }
  }
}

template <class... Args>
Status run(db::Statement& stmt, const Args&... args) {
  TRY(stmt.reset());
  TRY(stmt.bind_all(args...));
  TRY(stmt.step());
  return {};
}

Result<std::vector<int64_t>> read_ids(db::Connection& conn, std::string_view sql) {
  std::vector<int64_t> ids;
  TRY(db::query_each(conn, sql, [&](db::Statement& row) -> Status {
    TRY_ASSIGN(int64_t id, row.get_int64(0));
    ids.push_back(id);
    return {};
  }));
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

using Link = std::pair<int64_t, int64_t>;  // trigger id, keyword id

Result<std::vector<Link>> read_links(db::Connection& conn) {
  std::vector<Link> links;
  TRY(db::query_each(conn, "SELECT trigger_id, keyword_id FROM trigger_keywords;",
                     [&](db::Statement& row) -> Status {
                       TRY_ASSIGN(int64_t trigger, row.get_int64(0));
                       TRY_ASSIGN(int64_t keyword, row.get_int64(1));
                       links.emplace_back(trigger, keyword);
                       return {};
                     }));
  std::sort(links.begin(), links.end());
  return links;
}

// Reads every trigger once, in id order, and queues the rows in chunks. A
// value of the wrong type ends the reading; the rows read before it are
// queued still, so that a date among them that does not read is found first.
Status read_triggers(db::Connection& conn, ChunkQueue& queue, size_t chunk_rows) {
  TRY_ASSIGN(db::Statement scan,
             conn.prepare("SELECT t.id, t.url, t.title, t.executable_name, t.bundle_identifier, "
                          "t.date_from, t.date_to FROM triggers AS t ORDER BY t.id;"));
  sqlite3_stmt* raw = scan.raw();
  RawRows rows;
  rows.rows.reserve(chunk_rows);
  Status status;
  for (;;) {
    Result<db::StepResult> r = scan.step();
    if (!r) {
      status = r.error();
      break;
    }
    if (*r == db::StepResult::kDone) break;
    RawRows::Row row;
    Result<int64_t> id = scan.get_int64(0);
    if (!id) {
      status = id.error();
      break;
    }
    row.id = *id;
    for (int i = 0; i < RawRows::kTexts && status; ++i) {
      const int col = i + 1;
      const int type = sqlite3_column_type(raw, col);
      // The dates must be texts; the other four may be NULL.
      if (type == SQLITE_NULL && col <= 4) {
        row.size[i] = -1;
      } else if (type != SQLITE_TEXT) {
        status = scan.get_text(col).error();
      } else {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(raw, col));
        const int size = sqlite3_column_bytes(raw, col);
        row.at[i] = rows.bytes.size();
        row.size[i] = size;
        rows.bytes.append(bytes ? bytes : "", static_cast<size_t>(size));
      }
    }
    if (!status) break;
    rows.rows.push_back(row);
    if (rows.rows.size() == chunk_rows) {
      const size_t bytes = rows.bytes.size();
      if (!queue.push(std::move(rows))) return {};  // a worker failed; it says why
      rows = {};
      rows.rows.reserve(chunk_rows);
      rows.bytes.reserve(bytes);
    }
  }
  if (!rows.rows.empty()) queue.push(std::move(rows));
  return status;
}

// Rows of one kind of change, flattened: `arity` values a row.
struct Changes {
  size_t arity = 1;
  std::vector<int64_t> values;
  size_t rows() const { return values.size() / arity; }
};

// Rows a statement writes at a time. When every link changes (after the
// links were wiped, or a keyword that matched much was edited), one
// statement per row cost most of a re-match: each execution starts afresh,
// opening its cursors and seeking every b-tree from the root. One statement
// over many rows keeps its cursors for all of them, like an INSERT ...
// SELECT, and took half the time at a year of data; the rows come in
// trigger order, so the table and the span-keyed index grow at their ends.
// Past a few hundred rows a statement nothing more is gained, and the bound
// values stay far below SQLite's limit.
constexpr size_t kRowsPerStatement = 500;

// Runs `head` + `row` × n (joined by commas) + `tail` over the changes,
// kRowsPerStatement rows at a time; the one shorter statement at the end
// is prepared for what is left.
Status write_changes(db::Connection& conn, const Changes& changes, std::string_view head,
                     std::string_view row, std::string_view tail) {
  auto text = [&](size_t rows) {
    std::string sql(head);
    for (size_t i = 0; i < rows; ++i) {
      if (i) sql += ',';
      sql += row;
    }
    sql += tail;
    return sql;
  };
  const size_t total = changes.rows();
  db::Statement full;
  for (size_t done = 0; done < total;) {
    const size_t rows = std::min(kRowsPerStatement, total - done);
    db::Statement last;
    if (rows == kRowsPerStatement && !full.raw()) {
      TRY_ASSIGN(full, conn.prepare(text(rows)));
    } else if (rows < kRowsPerStatement) {
      TRY_ASSIGN(last, conn.prepare(text(rows)));
    }
    db::Statement& stmt = rows == kRowsPerStatement ? full : last;
    TRY(stmt.reset());
    const size_t values = rows * changes.arity;
    for (size_t v = 0; v < values; ++v)
      TRY(stmt.bind(static_cast<int>(v + 1), changes.values[done * changes.arity + v]));
    TRY(stmt.step());
    done += rows;
  }
  return {};
}

// Brings links and marks to the outcomes (in trigger id order), touching
// only the rows that change. `links` and `marks` are what is stored now,
// sorted; links of triggers that no longer exist go too. All links of a
// trigger whose links change go before its new link is written.
Status write_links_and_marks(db::Connection& conn, const std::deque<ChunkResult>& outcomes,
                             const std::vector<Link>& links, const std::vector<int64_t>& marks) {
  Changes unlink, unmark, mark, link{2, {}};
  size_t l = 0, m = 0;
  auto drop_links_before = [&](int64_t id) {
    while (l < links.size() && links[l].first < id) {
      const int64_t orphan = links[l].first;
      unlink.values.push_back(orphan);
      while (l < links.size() && links[l].first == orphan) ++l;
    }
  };
  for (const auto& chunk : outcomes) {
    for (const Outcome& o : chunk.outcomes) {
      drop_links_before(o.trigger_id);
      size_t own = l;
      while (own < links.size() && links[own].first == o.trigger_id) ++own;
      const bool has_links = own > l;
      const bool linked_as_matched =
          o.keyword_id && own - l == 1 && links[l].second == *o.keyword_id;
      l = own;
      while (m < marks.size() && marks[m] < o.trigger_id) ++m;
      const bool marked = m < marks.size() && marks[m] == o.trigger_id;
      if (!linked_as_matched && has_links) unlink.values.push_back(o.trigger_id);
      if (o.keyword_id) {
        if (!linked_as_matched) link.values.insert(link.values.end(), {o.trigger_id, *o.keyword_id});
        if (marked) unmark.values.push_back(o.trigger_id);
      } else if (!marked) {
        mark.values.push_back(o.trigger_id);
      }
    }
  }
  drop_links_before(INT64_MAX);
  TRY(write_changes(conn, unlink, "DELETE FROM trigger_keywords WHERE trigger_id IN (", "?", ");"));
  TRY(write_changes(conn, unmark, "DELETE FROM uncategorized_triggers WHERE trigger_id IN (", "?", ");"));
  TRY(write_changes(conn, link, "INSERT INTO trigger_keywords(trigger_id, keyword_id) VALUES ", "(?,?)", ";"));
  return write_changes(conn, mark, "INSERT INTO uncategorized_triggers(trigger_id) VALUES ", "(?)", ";");
}

Status write_totals(db::Connection& conn, const Totals& totals) {
  TRY(conn.exec_batch("DELETE FROM daily_keyword_reports; DELETE FROM daily_category_reports;"));
  TRY_ASSIGN(db::Statement keyword_total,
             conn.prepare("INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created) "
                          "VALUES (?1, ?2, ?3);"));
  TRY_ASSIGN(db::Statement category_total,
             conn.prepare("INSERT INTO daily_category_reports(category_id, seconds, date_created) "
                          "VALUES (?1, ?2, ?3);"));
  std::vector<std::pair<TotalKey, int64_t>> sorted(totals.begin(), totals.end());
  std::sort(sorted.begin(), sorted.end());
  for (const auto& [key, seconds] : sorted)
    TRY(run(key.keyword ? keyword_total : category_total, key.owner, seconds, key.day));
  return {};
}

// What enforced foreign keys would refuse: a total (and so a link: every
// matched trigger books its keyword at least once) for a keyword or a
// category that is gone, possible only while the last rebuild of the
// matcher has failed. Answers SQLite's own text for it.
Status check_owners_exist(db::Connection& conn, const Totals& totals) {
  std::set<std::pair<bool, int64_t>> owners;
  for (const auto& entry : totals) owners.emplace(entry.first.keyword, entry.first.owner);
  TRY_ASSIGN(db::Statement keyword, conn.prepare("SELECT 1 FROM keywords WHERE id = ?1;"));
  TRY_ASSIGN(db::Statement category, conn.prepare("SELECT 1 FROM categories WHERE id = ?1;"));
  for (const auto& [is_keyword, id] : owners) {
    db::Statement& lookup = is_keyword ? keyword : category;
    TRY(lookup.reset());
    TRY(lookup.bind_all(id));
    TRY_ASSIGN(db::StepResult found, lookup.step());
    if (found != db::StepResult::kRow) return make_error("FOREIGN KEY constraint failed");
  }
  return {};
}

unsigned default_workers() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

Status run_locked(App& app, db::Connection& conn, const RematchOptions& options,
                  std::string& panic_text) {
  const unsigned workers = options.workers ? options.workers : default_workers();
  const size_t chunk_rows = static_cast<size_t>(std::max<int64_t>(options.chunk_rows, 1));
  // Foreign keys are not enforced while the re-match writes. Enforced, each
  // new link and mark looks its span up in the table of spans, which walks
  // through every page of that table once more (about a quarter of a
  // wiped re-match at a year of data). The references hold without it: the spans
  // are read in the same transaction that writes, so every link and mark
  // names a span that exists, and the keywords and categories booked onto
  // are checked before anything is written. The guard comes first, as the
  // setting cannot change inside a transaction.
  TRY_ASSIGN(db::ForeignKeysPaused paused, db::ForeignKeysPaused::begin(conn));
  TRY_ASSIGN(db::Transaction transaction, db::Transaction::begin(conn));
  TRY_ASSIGN(std::vector<int64_t> focused,
             read_ids(conn, "SELECT trigger_id FROM focused_triggers;"));

  ChunkQueue queue(kQueuedChunksPerWorker * workers);
  std::vector<Totals> totals(workers);
  std::vector<Link> links;
  std::vector<int64_t> marks;
  {
    WorkerGroup group(queue, workers);
    for (unsigned w = 0; w < workers; ++w) {
      try {
        group.add(std::thread([&app, &queue, &focused, &options, &slot = totals[w]] {
          std::exception_ptr error;
          try {
            match_chunks(*app.state, queue, focused, options, slot);
          } catch (...) {
            error = std::current_exception();
          }
          // Outside the handler: the worker's read locks are released.
          if (error) queue.fail(describe_panic(error, std::source_location::current()));
        }));
      } catch (const std::system_error& e) {
        group.stop();
        return make_error(std::string("could not start a matching worker: ") + e.what());
      }
    }
    // The reading happens while the workers match; the stored links and
    // marks are read while they finish.
    Status read = read_triggers(conn, queue, chunk_rows);
    if (read) {
      auto stored_links = read_links(conn);
      auto stored_marks = read_ids(conn, "SELECT trigger_id FROM uncategorized_triggers;");
      if (!stored_links) read = stored_links.error();
      else if (!stored_marks) read = stored_marks.error();
      else {
        links = std::move(stored_links).value();
        marks = std::move(stored_marks).value();
      }
    }
    // On a failed read the workers still match what was read before it:
    // a date there that does not read comes first.
    queue.finish();
    group.join();
    for (const ChunkResult& chunk : queue.results())
      if (!chunk.status) return chunk.status;
    if (!read) return read;
  }
  if (auto failure = queue.failure()) {
    panic_text = *failure;
    return make_error(*failure);
  }

  // One sum over the workers' totals.
  Totals& all = totals[0];
  for (size_t w = 1; w < totals.size(); ++w)
    for (auto& [key, seconds] : totals[w]) all[key] += seconds;

  TRY(check_owners_exist(conn, all));
  TRY(write_links_and_marks(conn, queue.results(), links, marks));
  TRY(write_totals(conn, all));
  return transaction.commit();
}

}  // namespace

Status match_past_triggers(App& app, const RematchOptions& options) {
  std::string panic_text;
  Status status;
  {
    auto conn = app.state->connection.lock();
    status = run_locked(app, *conn, options, panic_text);
  }
  // A worker that threw is recorded like any panic, once the connection is
  // free again.
  if (!panic_text.empty()) record_panic(app, panic_text);
  return status;
}

}  // namespace tamolu::matcher
