// delete_all_uncategorized_triggers (the Uncategorized dialog's "Delete all")
// at a year of recorded activity: 1,000,000 spans, one in five focused, the
// argument's number of them uncategorized (spread over the year, focused
// ones among them), the others linked to a keyword, daily totals for 365
// days. 300,000 uncategorized spans is what a year of real use leaves; the
// smaller count shows the cost per span of a deletion that grows with the
// focus marks, whose whole run would take far too long to wait for.
//
// next_write_ms is the tracker's next write (one uncategorized span) made at
// once after the command, on the shared connection: work the command only
// put off, such as copying its log into the file, would show there.
// lock_wait_ms is the longest another thread, asking for the connection
// every millisecond while the command runs, waited to get it: what the
// tracker and the page's other calls are held up by.
//
//   build/bench/commands_delete_uncategorized_bench [--benchmark_filter=/2000]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "bench_app.h"
#include "commands/commands.h"
#include "db/sqlite.h"

namespace {

using namespace tamolu;

// @COUNT@ spans are uncategorized, spread evenly: id × 7919 runs over every
// remainder modulo 1,000,000 once.
constexpr const char* kFill = R"sql(
BEGIN;
DELETE FROM trigger_keywords; DELETE FROM focused_triggers; DELETE FROM uncategorized_triggers;
DELETE FROM triggers; DELETE FROM daily_keyword_reports; DELETE FROM daily_category_reports;
CREATE TEMP TABLE kw(rn INTEGER PRIMARY KEY, id INTEGER NOT NULL);
INSERT INTO kw(id) SELECT id FROM keywords ORDER BY id;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
INSERT INTO triggers(id, title, url, executable_name, date_from, date_to)
SELECT i, 'Window title ' || (i % 5000),
       CASE WHEN i % 3 = 0 THEN 'https://example.com/page/' || (i % 997) END,
       '/usr/bin/app' || (i % 40),
       strftime('%Y-%m-%d %H:%M:%S', 1735689600 + i * 31, 'unixepoch') || '+00:00',
       strftime('%Y-%m-%d %H:%M:%S', 1735689631 + i * 31, 'unixepoch') || '+00:00'
FROM n;
INSERT INTO uncategorized_triggers(trigger_id) SELECT id FROM triggers WHERE (id * 7919) % 1000000 < @COUNT@;
INSERT INTO focused_triggers(trigger_id) SELECT id FROM triggers WHERE id % 5 = 1;
INSERT INTO trigger_keywords(keyword_id, trigger_id)
SELECT kw.id, t.id FROM triggers t JOIN kw ON kw.rn = (t.id * 7) % (SELECT COUNT(*) FROM kw) + 1
WHERE (t.id * 7919) % 1000000 >= @COUNT@;
INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created)
SELECT tk.keyword_id, COUNT(*) * 31, substr(t.date_from, 1, 10)
FROM trigger_keywords tk JOIN triggers t ON t.id = tk.trigger_id GROUP BY 1, 3;
INSERT INTO daily_category_reports(category_id, seconds, date_created)
SELECT 0, COUNT(*) * 31, substr(t.date_from, 1, 10) FROM uncategorized_triggers u
JOIN triggers t ON t.id = u.trigger_id GROUP BY 3;
DROP TABLE kw;
COMMIT;
)sql";

constexpr const char* kNextSpan = R"sql(
BEGIN IMMEDIATE;
INSERT INTO triggers(title, executable_name, date_from, date_to)
VALUES ('Next window', '/usr/bin/app', '2026-01-01 00:00:00+00:00', '2026-01-01 00:00:05+00:00');
INSERT INTO uncategorized_triggers(trigger_id) VALUES (last_insert_rowid());
COMMIT;
)sql";

void BM_DeleteAllUncategorized(benchmark::State& state) {
  bench::BenchApp fixture;
  if (!fixture.setup) {
    state.SkipWithError(fixture.setup.error_text().c_str());
    return;
  }
  App& app = *fixture.app;
  std::string fill = kFill;
  const std::string count = std::to_string(state.range(0));
  for (size_t at; (at = fill.find("@COUNT@")) != std::string::npos;) fill.replace(at, 7, count);
  std::chrono::steady_clock::duration next_write{};
  std::chrono::steady_clock::duration lock_wait{};
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto conn = app.state->connection.lock();
      if (auto s = conn->exec_batch(fill); !s) {
        state.SkipWithError(s.error_text().c_str());
        break;
      }
    }
    std::atomic<bool> done{false};
    std::chrono::steady_clock::duration longest{};
    std::thread prober([&] {
      while (!done.load()) {
        const auto asked = std::chrono::steady_clock::now();
        { auto conn = app.state->connection.lock(); }
        longest = std::max(longest, std::chrono::steady_clock::now() - asked);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    state.ResumeTiming();
    auto r = commands::delete_all_uncategorized_triggers(
        app, commands::Args("delete_all_uncategorized_triggers", Json::object()));
    state.PauseTiming();
    done.store(true);
    prober.join();
    lock_wait += longest;
    if (!r) {
      state.SkipWithError(r.error_text().c_str());
      break;
    }
    const auto before = std::chrono::steady_clock::now();
    {
      auto conn = app.state->connection.lock();
      if (auto s = conn->exec_batch(kNextSpan); !s) {
        state.SkipWithError(s.error_text().c_str());
        break;
      }
    }
    next_write += std::chrono::steady_clock::now() - before;
    state.ResumeTiming();
  }
  state.counters["lock_wait_ms"] = benchmark::Counter(
      std::chrono::duration<double, std::milli>(lock_wait).count(), benchmark::Counter::kAvgIterations);
  state.counters["next_write_ms"] = benchmark::Counter(
      std::chrono::duration<double, std::milli>(next_write).count(), benchmark::Counter::kAvgIterations);
  state.counters["per_span"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DeleteAllUncategorized)
    ->Arg(2000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
