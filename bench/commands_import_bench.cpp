// import_database of an exported year of activity (bench_year.h: 1,000,000
// spans with their links, marks and day totals) over a live database that
// holds the same year: the staging copy, every check on it, the matcher
// built from it and the copy over the live file, as the settings page's
// import runs them.
//
//   build/bench/commands_import_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench_app.h"
#include "bench_year.h"
#include "commands/commands.h"

namespace {

using namespace tamolu;

// A shell whose dialogs answer one fixed path.
class PathShell : public Shell {
 public:
  std::string path;
  Status emit(const std::string&, const Json&) override { return {}; }
  void show_main_window() override {}
  std::optional<std::string> pick_save_path(const std::string&,
                                            const std::vector<FileFilter>&) override {
    return path;
  }
  std::optional<std::string> pick_open_path(const std::vector<FileFilter>&) override {
    return path;
  }
  Status open_url(const std::string&) override { return {}; }
};

void BM_ImportYear(benchmark::State& state) {
  bench::BenchApp fixture;
  if (!fixture.setup) {
    state.SkipWithError(fixture.setup.error_text().c_str());
    return;
  }
  App& app = *fixture.app;
  PathShell shell;
  shell.path = (fixture.dir / "year-export.sqlite3").string();
  app.shell = &shell;
  {
    auto started = std::chrono::steady_clock::now();
    auto conn = app.state->connection.lock();
    if (auto s = bench::write_year(*conn); !s) {
      state.SkipWithError(s.error_text().c_str());
      return;
    }
    std::fprintf(stderr, "commands_import_bench: year generated in %.1f s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
  if (auto r = commands::export_database(app, commands::Args("export_database", Json::object()));
      !r) {
    state.SkipWithError(r.error_text().c_str());
    return;
  }
  std::fprintf(stderr, "commands_import_bench: exported file of %.0f MB\n",
               static_cast<double>(std::filesystem::file_size(shell.path)) / 1e6);
  for (auto _ : state) {
    auto r = commands::import_database(app, commands::Args("import_database", Json::object()));
    if (!r) {
      state.SkipWithError(r.error_text().c_str());
      break;
    }
  }
  app.shell = nullptr;
}
BENCHMARK(BM_ImportYear)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
