// delete_all_data at a year of recorded activity: 1,000,000 spans, most of
// them matched, a third focused, a tenth uncategorized, daily totals for 365
// days.
#include <benchmark/benchmark.h>

#include "bench_app.h"
#include "commands/commands.h"

namespace {

using namespace tamolu;

constexpr const char* kFill = R"sql(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
INSERT INTO triggers(id, title, executable_name, date_from, date_to)
SELECT i, 'window ' || i, 'app', '2024-05-01 09:00:00+00:00', '2024-05-01 09:00:10+00:00' FROM n;
INSERT INTO trigger_keywords(keyword_id, trigger_id)
SELECT 11 + (id % 50), id FROM triggers WHERE id % 10 <> 0;
INSERT INTO focused_triggers(trigger_id) SELECT id FROM triggers WHERE id % 3 = 0;
INSERT INTO uncategorized_triggers(trigger_id) SELECT id FROM triggers WHERE id % 10 = 0;
WITH RECURSIVE d(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM d WHERE k < 364)
INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created)
SELECT keywords.id, 60, date('2024-01-01', '+' || k || ' days') FROM d, keywords;
WITH RECURSIVE d(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM d WHERE k < 364)
INSERT INTO daily_category_reports(category_id, seconds, date_created)
SELECT categories.id, 60, date('2024-01-01', '+' || k || ' days') FROM d, categories;
COMMIT;
)sql";

void BM_DeleteAllData(benchmark::State& state) {
  bench::BenchApp fixture;
  if (!fixture.setup) {
    state.SkipWithError(fixture.setup.error_text().c_str());
    return;
  }
  App& app = *fixture.app;
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto conn = app.state->connection.lock();
      if (auto s = conn->exec_batch(kFill); !s) {
        state.SkipWithError(s.error_text().c_str());
        break;
      }
    }
    state.ResumeTiming();
    auto r = commands::delete_all_data(app, commands::Args("delete_all_data", Json::object()));
    if (!r) state.SkipWithError(r.error_text().c_str());
  }
}
BENCHMARK(BM_DeleteAllData)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
