// insert_category_keyword with keyword texts of growing length: at the
// length bound the keyword is stored and the matcher rebuilt; past it the
// command answers its error before the database or the matcher is touched.
// Arg: the keyword's length in bytes.
#include <benchmark/benchmark.h>

#include "bench_app.h"
#include "commands/commands.h"

namespace {

using namespace tamolu;

void BM_InsertCategoryKeyword(benchmark::State& state) {
  bench::BenchApp fixture;
  if (!fixture.setup) {
    state.SkipWithError(fixture.setup.error_text().c_str());
    return;
  }
  App& app = *fixture.app;
  const auto length = static_cast<size_t>(state.range(0));
  int64_t round = 0;
  int64_t refused = 0;
  for (auto _ : state) {
    // A new text each round, so each round is a new keyword.
    std::string text = std::to_string(round++) + "-";
    text += std::string(length > text.size() ? length - text.size() : 0, 'k');
    Json args = {{"categoryId", 3},      {"keyword", text},       {"isProductive", true},
                 {"submitted", true},    {"checkInTitle", true},  {"checkInUrl", false},
                 {"checkInExecutableName", false}};
    auto r = commands::insert_category_keyword(app, commands::Args("insert_category_keyword", args));
    if (!r) ++refused;
  }
  state.counters["refused"] = static_cast<double>(refused);
}
BENCHMARK(BM_InsertCategoryKeyword)
    ->Arg(1024)
    ->Arg(1025)
    ->Arg(64 * 1024)
    ->Arg(1024 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
