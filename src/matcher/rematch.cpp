#include "matcher/rematch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <source_location>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/panic.h"
#include "commands/commands.h"
#include "db/time_format.h"
#include "matcher/day_rules.h"
#include "matcher/matcher.h"

namespace tamolu::matcher {

namespace {

// Workers read-lock the matcher once per this many triggers rather than once
// per trigger: the command holds the connection, so a rebuild cannot start
// before the re-match ends and every batch sees the same matcher anyway.
constexpr size_t kLockBatch = 256;

struct PastTrigger {
  int64_t id = 0;
  std::optional<std::string> url, title, executable_name, bundle_identifier;
  db::Instant date_from{}, date_to{};
};

// What a worker reports for one trigger that matched a keyword. Triggers that
// match nothing are not reported: they keep the mark and the Uncategorized
// seconds that the clearing gave them.
struct TriggerMatch {
  int64_t trigger_id = 0;
  int64_t keyword_id = 0;
  std::vector<int64_t> category_ids;  // the keyword's, in its entry's order
  DayBookings bookings;               // the keyword's and each category's
  // The tracker's day parts: what its mark had put on category 0, and what
  // a keyword linked to category 0 or 1 puts there, so that those two
  // totals follow the tracker's rule throughout.
  DayBookings tracker_parts;
};

using Batch = std::vector<TriggerMatch>;

// Many workers send, the command alone receives. receive() answers nothing
// once every worker is done or one has failed; close() tells the workers
// that nobody receives any more.
class ResultChannel {
 public:
  explicit ResultChannel(size_t senders) : senders_(senders) {}

  bool send(Batch batch) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    queue_.push_back(std::move(batch));
    ready_.notify_one();
    return true;
  }

  void sender_done(std::optional<std::string> failure = std::nullopt) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure && !failure_) failure_ = std::move(failure);
    --senders_;
    ready_.notify_one();
  }

  std::optional<Batch> receive() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return failure_ || !queue_.empty() || senders_ == 0; });
    if (failure_ || queue_.empty()) return std::nullopt;
    Batch batch = std::move(queue_.front());
    queue_.pop_front();
    return batch;
  }

  void close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    stop_.store(true, std::memory_order_relaxed);
    queue_.clear();
  }

  bool stopped() const { return stop_.load(std::memory_order_relaxed); }

  std::optional<std::string> failure() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Batch> queue_;
  size_t senders_;
  bool closed_ = false;
  std::atomic<bool> stop_{false};
  std::optional<std::string> failure_;
};

// Joins the page's workers on every way out of the page, after telling them
// to stop: they read the page's rows, which must outlive them.
class WorkerGroup {
 public:
  WorkerGroup(ResultChannel& channel, size_t workers) : channel_(channel) {
    threads_.reserve(workers);  // so that add() never throws with a thread running
  }
  ~WorkerGroup() {
    channel_.close();
    for (auto& t : threads_) t.join();
  }
  void add(std::thread t) { threads_.push_back(std::move(t)); }

 private:
  ResultChannel& channel_;
  std::vector<std::thread> threads_;
};

void match_share(AppState& state, const PastTrigger* rows, size_t count, ResultChannel& channel,
                 const RematchOptions& options) {
  DayCache days;
  size_t i = 0;
  while (i < count && !channel.stopped()) {
    Batch batch;
    const size_t end = std::min(count, i + kLockBatch);
    {
      // Lock order: url, title, executable, map.
      auto url = state.url_matcher.read();
      auto title = state.title_matcher.read();
      auto executable = state.executable_matcher.read();
      auto entries = state.keyword_entries.read();
      for (; i < end; ++i) {
        const PastTrigger& t = rows[i];
        if (options.before_match) options.before_match(t.id);
        // The re-match's own order: url before title.
        const std::array<Haystack, 4> haystacks = {{{&t.url, &*url},
                                                    {&t.title, &*title},
                                                    {&t.executable_name, &*executable},
                                                    {&t.bundle_identifier, &*executable}}};
        const KeywordEntry* entry = choose_keyword_entry(haystacks, *entries);
        if (!entry) continue;
        TriggerMatch m;
        m.trigger_id = t.id;
        m.keyword_id = entry->id;
        m.category_ids.reserve(entry->categories.size());
        for (const auto& category : entry->categories) m.category_ids.push_back(category.first);
        m.bookings = rematch_day_bookings(days, t.date_from, t.date_to);
        m.tracker_parts = tracker_day_parts(days, t.date_from, t.date_to);
        batch.push_back(std::move(m));
      }
    }
    if (!batch.empty() && !channel.send(std::move(batch))) return;
  }
}

template <class... Args>
Status run(db::Statement& stmt, const Args&... args) {
  TRY(stmt.reset());
  TRY(stmt.bind_all(args...));
  TRY(stmt.step());
  return {};
}

struct PairHash {
  size_t operator()(const std::pair<int64_t, std::string>& k) const {
    return std::hash<std::string>()(k.second) * 31 + std::hash<int64_t>()(k.first);
  }
};
using Totals = std::unordered_map<std::pair<int64_t, std::string>, int64_t, PairHash>;

// The Uncategorized total of one day as the re-match keeps it: its seconds
// and how many bookings make it up (a day whose last booking goes has no
// row, as the tracker would have written none).
struct DayTotal {
  int64_t seconds = 0;
  int64_t parts = 0;
};
using DayTotals = std::unordered_map<std::string, DayTotal>;

struct Statements {
  db::Statement page, unmark, link, keyword_total, category_total, uncategorized_set,
      uncategorized_drop;
};

Result<Statements> prepare_statements(db::Connection& conn) {
  Statements s;
  TRY_ASSIGN(s.page, conn.prepare("SELECT t.id, t.url, t.title, t.executable_name, "
                                  "t.bundle_identifier, t.date_from, t.date_to FROM triggers AS t "
                                  "WHERE id > ?1 LIMIT ?2;"));
  TRY_ASSIGN(s.unmark, conn.prepare("DELETE FROM uncategorized_triggers WHERE trigger_id = ?1;"));
  TRY_ASSIGN(s.link, conn.prepare("INSERT OR IGNORE INTO trigger_keywords(trigger_id, keyword_id) "
                                  "VALUES(?1, ?2);"));
  TRY_ASSIGN(s.keyword_total,
             conn.prepare("INSERT INTO daily_keyword_reports(keyword_id, seconds,  date_created) "
                          "VALUES (?, ?2, ?) ON CONFLICT (keyword_id, date_created) DO UPDATE SET "
                          "seconds = seconds + ?2;"));
  TRY_ASSIGN(s.category_total,
             conn.prepare("INSERT INTO daily_category_reports(category_id, seconds,  date_created) "
                          "VALUES (?1, ?2, ?3) ON CONFLICT (category_id, date_created) DO UPDATE "
                          "SET seconds = seconds + ?2;"));
  TRY_ASSIGN(s.uncategorized_set,
             conn.prepare("INSERT INTO daily_category_reports(category_id, seconds, date_created) "
                          "VALUES (0, ?1, ?2) ON CONFLICT (category_id, date_created) DO UPDATE "
                          "SET seconds = ?1;"));
  TRY_ASSIGN(s.uncategorized_drop, conn.prepare("DELETE FROM daily_category_reports WHERE "
                                                "category_id = 0 AND date_created = ?1;"));
  return s;
}

Result<db::Instant> read_instant(const db::Statement& row, int col) {
  TRY_ASSIGN(std::string text, row.get_text(col));
  return db::parse_stored_instant(text);
}

// The clearing, as one transaction: links and day totals go, every trigger
// is marked uncategorized, and categories 0 and 1 get the tracker's day
// parts of every trigger and of every focused trigger. Answers the
// Uncategorized totals it wrote.
Result<DayTotals> clear_and_mark(db::Connection& conn) {
  TRY_ASSIGN(db::Transaction transaction, db::Transaction::begin(conn));
  TRY(conn.exec_batch("DELETE FROM trigger_keywords; DELETE FROM daily_category_reports; "
                      "DELETE FROM daily_keyword_reports;"));
  TRY(conn.exec_batch(
      "INSERT OR IGNORE INTO uncategorized_triggers(trigger_id) SELECT id FROM triggers;"));

  DayCache days;
  DayTotals uncategorized;
  TRY(db::query_each(conn, "SELECT date_from, date_to FROM triggers;",
                     [&](db::Statement& row) -> Status {
                       TRY_ASSIGN(db::Instant from, read_instant(row, 0));
                       TRY_ASSIGN(db::Instant to, read_instant(row, 1));
                       for (const DayBooking& part : tracker_day_parts(days, from, to)) {
                         DayTotal& total = uncategorized[part.day];
                         total.seconds += part.seconds;
                         ++total.parts;
                       }
                       return {};
                     }));
  // CROSS JOIN keeps focused_triggers outside, so each of its rows finds
  // its trigger by row id.
  std::unordered_map<std::string, int64_t> focused;
  TRY(db::query_each(conn,
                     "SELECT t.date_from, t.date_to FROM focused_triggers AS f CROSS JOIN "
                     "triggers AS t ON t.id = f.trigger_id;",
                     [&](db::Statement& row) -> Status {
                       TRY_ASSIGN(db::Instant from, read_instant(row, 0));
                       TRY_ASSIGN(db::Instant to, read_instant(row, 1));
                       for (const DayBooking& part : tracker_day_parts(days, from, to))
                         focused[part.day] += part.seconds;
                       return {};
                     }));

  TRY_ASSIGN(db::Statement add_uncategorized,
             conn.prepare("INSERT INTO daily_category_reports(category_id, seconds, date_created) "
                          "VALUES (0, ?1, ?2) ON CONFLICT (category_id, date_created) DO UPDATE "
                          "SET seconds = seconds + ?1;"));
  for (const auto& [day, total] : uncategorized) TRY(run(add_uncategorized, total.seconds, day));
  TRY_ASSIGN(db::Statement add_focus,
             conn.prepare("INSERT INTO daily_category_reports(category_id, seconds, date_created) "
                          "VALUES (1, ?1, ?2) ON CONFLICT (category_id, date_created) DO UPDATE "
                          "SET seconds = seconds + ?1;"));
  for (const auto& [day, seconds] : focused) TRY(run(add_focus, seconds, day));
  TRY(transaction.commit());
  return uncategorized;
}

Result<std::vector<PastTrigger>> read_page(db::Statement& page, int64_t last_id, int64_t limit,
                                           int64_t expected_rows) {
  std::vector<PastTrigger> rows;
  rows.reserve(static_cast<size_t>(std::clamp<int64_t>(expected_rows, 0, limit)));
  TRY(page.reset());
  TRY(page.bind_all(last_id, limit));
  for (;;) {
    TRY_ASSIGN(db::StepResult r, page.step());
    if (r == db::StepResult::kDone) break;
    PastTrigger t;
    TRY_ASSIGN(t.id, page.get_int64(0));
    TRY_ASSIGN(t.url, page.get_opt_text(1));
    TRY_ASSIGN(t.title, page.get_opt_text(2));
    TRY_ASSIGN(t.executable_name, page.get_opt_text(3));
    TRY_ASSIGN(t.bundle_identifier, page.get_opt_text(4));
    TRY_ASSIGN(t.date_from, read_instant(page, 5));
    TRY_ASSIGN(t.date_to, read_instant(page, 6));
    rows.push_back(std::move(t));
  }
  return rows;
}

// Matches one page on `workers` threads and writes what they find in one
// transaction. On success `uncategorized` is brought up to date.
Status run_page(App& app, db::Connection& conn, Statements& st, const std::vector<PastTrigger>& rows,
                unsigned workers, const RematchOptions& options, DayTotals& uncategorized,
                std::string& panic_text) {
  TRY_ASSIGN(db::Transaction transaction, db::Transaction::begin(conn));
  const size_t n = std::min<size_t>(workers, rows.size());
  ResultChannel channel(n);
  DayTotals delta;
  {
    WorkerGroup group(channel, n);
    const size_t share = rows.size() / n, extra = rows.size() % n;
    size_t first = 0;
    for (size_t w = 0; w < n; ++w) {
      const size_t count = share + (w < extra ? 1 : 0);
      const PastTrigger* begin = rows.data() + first;
      first += count;
      try {
        group.add(std::thread([&app, &channel, &options, begin, count] {
          std::exception_ptr error;
          try {
            match_share(*app.state, begin, count, channel, options);
          } catch (...) {
            error = std::current_exception();
          }
          // Outside the handler: the worker's read locks are released.
          if (error)
            channel.sender_done(describe_panic(error, std::source_location::current()));
          else
            channel.sender_done();
        }));
      } catch (const std::system_error& e) {
        for (size_t rest = w; rest < n; ++rest) channel.sender_done();
        return make_error(std::string("could not start a matching worker: ") + e.what());
      }
    }

    Totals keyword_totals, category_totals;
    while (auto batch = channel.receive()) {
      for (const TriggerMatch& m : *batch) {
        TRY(run(st.unmark, m.trigger_id));
        TRY(run(st.link, m.trigger_id, m.keyword_id));
        for (const DayBooking& b : m.bookings) keyword_totals[{m.keyword_id, b.day}] += b.seconds;
        for (int64_t category : m.category_ids) {
          if (category == 0) {
            // Category 0 rows are rewritten from `uncategorized` below.
            for (const DayBooking& part : m.tracker_parts) {
              delta[part.day].seconds += part.seconds;
              ++delta[part.day].parts;
            }
          } else {
            for (const DayBooking& b : category == 1 ? m.tracker_parts : m.bookings)
              category_totals[{category, b.day}] += b.seconds;
          }
        }
        for (const DayBooking& part : m.tracker_parts) {
          delta[part.day].seconds -= part.seconds;
          --delta[part.day].parts;
        }
      }
    }
    if (auto failure = channel.failure()) {
      panic_text = *failure;
      return make_error(*failure);
    }
    for (const auto& [key, seconds] : keyword_totals)
      TRY(run(st.keyword_total, key.first, seconds, key.second));
    for (const auto& [key, seconds] : category_totals)
      TRY(run(st.category_total, key.first, seconds, key.second));
  }
  for (auto& [day, change] : delta) {
    const DayTotal before = uncategorized.count(day) ? uncategorized[day] : DayTotal{};
    change.seconds += before.seconds;
    change.parts += before.parts;
    if (change.parts <= 0)
      TRY(run(st.uncategorized_drop, day));
    else
      TRY(run(st.uncategorized_set, change.seconds, day));
  }
  TRY(transaction.commit());
  for (auto& [day, total] : delta) {
    if (total.parts <= 0)
      uncategorized.erase(day);
    else
      uncategorized[day] = total;
  }
  return {};
}

Status run_locked(App& app, db::Connection& conn, const RematchOptions& options,
                  std::string& panic_text) {
  TRY_ASSIGN(DayTotals uncategorized, clear_and_mark(conn));
  TRY_ASSIGN(int64_t count, db::query_row(conn, "SELECT COUNT(id) FROM triggers;",
                                          [](db::Statement& s) { return s.get_int64(0); }));
  unsigned workers = options.workers ? options.workers : std::thread::hardware_concurrency();
  if (workers == 0) workers = 1;
  const int64_t chunk = std::max<int64_t>(count / workers, std::max<int64_t>(options.min_page_rows, 1));
  const int64_t pages = (count + chunk - 1) / chunk;

  TRY_ASSIGN(Statements st, prepare_statements(conn));
  int64_t last_id = -1, seen = 0;
  for (int64_t page = 0; page <= pages; ++page) {
    TRY_ASSIGN(std::vector<PastTrigger> rows, read_page(st.page, last_id, chunk, count - seen));
    if (rows.empty()) break;
    seen += static_cast<int64_t>(rows.size());
    last_id = rows.back().id;
    TRY(run_page(app, conn, st, rows, workers, options, uncategorized, panic_text));
  }
  return {};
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

namespace tamolu::commands {

Result<Json> match_past_triggers(App& app, const Args&) {
  TRY(matcher::match_past_triggers(app));
  if (app.shell) TRY(app.shell->emit("newWindowData", Json(nullptr)));
  return Json(nullptr);
}

}  // namespace tamolu::commands
