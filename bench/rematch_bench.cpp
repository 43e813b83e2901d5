// Wall time of re-matching a large history: synthetic triggers (1,000,000 by
// default) over the seeded catalogue, about two thirds of them matching.
//
//   rematch_bench [--triggers N] [--workers N] [benchmark flags]
//
// BM_Floor is the least any re-match must do: one plain read of the spans
// (the columns the matcher needs, in id order) and one write of every link,
// every mark and every day total as the re-match leaves them (links and
// marks into empty tables), in one transaction, with foreign keys paused as
// the re-match pauses them.
// BM_RematchLinksInPlace re-matches a history whose links are already what
// the matcher says; BM_RematchLinksWiped one whose links were all deleted.
// Divide their times by the floor's for the ratios.
//
// Run it under `taskset -c 0,1` with --workers 2 to see a two-core machine.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "app/app.h"
#include "db/migrations.h"
#include "db/sqlite.h"
#include "db/time_format.h"
#include "main/startup.h"
#include "matcher/rematch.h"

namespace {

using namespace tamolu;

int64_t g_triggers = 1000000;
unsigned g_workers = 0;

struct Fixture {
  std::filesystem::path dir;
  std::unique_ptr<App> app;

  Fixture() {
    dir = std::filesystem::temp_directory_path() /
          ("tamolu-rematch-bench-" + std::to_string(std::random_device()()));
    app = std::make_unique<App>(dir);
    auto state = AppState::create();
    auto list = db::build_migration_list(db::embedded_migrations());
    if (!state || !list) std::exit(1);
    app->state = std::move(state).value();
    if (auto s = setup_database(*app, *list); !s) {
      std::fprintf(stderr, "%s\n", s.error_text().c_str());
      std::exit(1);
    }
    fill();
  }
  ~Fixture() {
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void fill() {
    auto conn = app->state->connection.lock();
    auto check = [](const auto& s) {
      if (!s) {
        std::fprintf(stderr, "%s\n", s.error_text().c_str());
        std::exit(1);
      }
    };
    check(conn->exec_batch("BEGIN"));
    auto insert = conn->prepare(
        "INSERT INTO triggers(title, url, bundle_identifier, executable_name, date_from, date_to) "
        "VALUES(?, ?, NULL, ?, ?, ?)");
    auto mark = conn->prepare("INSERT INTO uncategorized_triggers(trigger_id) VALUES(?)");
    auto focus = conn->prepare("INSERT INTO focused_triggers(trigger_id) VALUES(?)");
    if (!insert || !mark || !focus) std::exit(1);
    const char* titles[] = {"main.cpp - tamolu - Visual Studio Code", "Inbox (3) - Mail",
                            "Meeting notes - Notion", "YouTube - Mozilla Firefox",
                            "Terminal - bash - 80x24", "Untitled - Document", "Slack | general"};
    const char* urls[] = {"https://github.com/org/repo/pull/1", "https://www.youtube.com/watch?v=x",
                          "https://example.org/some/page"};
    const char* exes[] = {"/usr/share/code/code", "/usr/lib/firefox/firefox",
                          "/usr/bin/gnome-terminal", "/opt/tool/tool"};
    std::mt19937 rng(1);
    db::Instant at = *db::parse_rfc3339("2023-01-01T08:00:00Z");
    for (int64_t i = 1; i <= g_triggers; ++i) {
      db::Instant to = at + std::chrono::milliseconds(1000 + rng() % 120000);
      const char* url = rng() % 3 == 0 ? urls[rng() % 3] : nullptr;
      check(insert->reset());
      check(insert->bind(1, titles[rng() % 7]));
      check(url ? insert->bind(2, url) : insert->bind(2, nullptr));
      check(insert->bind(3, exes[rng() % 4]));
      check(insert->bind(4, db::format_stored_instant(at)));
      check(insert->bind(5, db::format_stored_instant(to)));
      check(insert->step());
      if (i % 3 == 0) {
        check(mark->reset());
        check(mark->bind(1, i));
        check(mark->step());
      }
      if (i % 5 == 0) {
        check(focus->reset());
        check(focus->bind(1, i));
        check(focus->step());
      }
      at = to;
    }
    check(conn->exec_batch("COMMIT"));
  }
};

void BM_Rematch(benchmark::State& state) {
  Fixture f;
  matcher::RematchOptions options;
  options.workers = g_workers;
  for (auto _ : state) {
    auto s = matcher::match_past_triggers(*f.app, options);
    if (!s) state.SkipWithError(s.error_text().c_str());
  }
  state.counters["triggers"] = static_cast<double>(g_triggers);
  state.counters["per_trigger"] = benchmark::Counter(
      static_cast<double>(g_triggers),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Rematch)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

Fixture* g_matched = nullptr;  // a history re-matched once: links and totals in place

Fixture& matched() {
  if (!g_matched) {
    g_matched = new Fixture;
    matcher::RematchOptions options;
    options.workers = g_workers;
    if (auto s = matcher::match_past_triggers(*g_matched->app, options); !s) {
      std::fprintf(stderr, "%s\n", s.error_text().c_str());
      std::exit(1);
    }
  }
  return *g_matched;
}

void BM_Floor(benchmark::State& state) {
  Fixture& f = matched();
  auto conn = f.app->state->connection.lock();
  auto check = [&](const Status& s) {
    if (!s) state.SkipWithError(s.error_text().c_str());
    return s.ok();
  };
  // What the re-match leaves, kept aside untimed.
  check(conn->exec_batch(
      "CREATE TEMP TABLE links AS SELECT trigger_id, keyword_id FROM trigger_keywords;"
      "CREATE TEMP TABLE marks AS SELECT trigger_id FROM uncategorized_triggers;"
      "CREATE TEMP TABLE keyword_totals AS SELECT keyword_id, seconds, date_created FROM daily_keyword_reports;"
      "CREATE TEMP TABLE category_totals AS SELECT category_id, seconds, date_created FROM daily_category_reports;"));
  for (auto _ : state) {
    // The links and marks are written into empty tables, as after a wipe.
    state.PauseTiming();
    bool emptied = check(conn->exec_batch(
        "DELETE FROM trigger_keywords; DELETE FROM uncategorized_triggers;"
        "PRAGMA foreign_keys = OFF;"));
    state.ResumeTiming();
    if (!emptied || !check(conn->exec_batch("BEGIN IMMEDIATE;"))) break;
    auto scan = conn->prepare("SELECT t.id, t.url, t.title, t.executable_name, t.bundle_identifier, "
                              "t.date_from, t.date_to FROM triggers AS t ORDER BY t.id;");
    if (!scan) { state.SkipWithError(scan.error_text().c_str()); break; }
    int64_t bytes = 0;
    for (;;) {
      auto r = scan->step();
      if (!r || *r == db::StepResult::kDone) break;
      for (int c = 1; c <= 6; ++c) bytes += sqlite3_column_bytes(scan->raw(), c);
    }
    benchmark::DoNotOptimize(bytes);
    if (!check(conn->exec_batch(
            "INSERT INTO trigger_keywords(trigger_id, keyword_id) SELECT trigger_id, keyword_id FROM links;"
            "INSERT INTO uncategorized_triggers(trigger_id) SELECT trigger_id FROM marks;"
            "DELETE FROM daily_keyword_reports; DELETE FROM daily_category_reports;"
            "INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created) SELECT * FROM keyword_totals;"
            "INSERT INTO daily_category_reports(category_id, seconds, date_created) SELECT * FROM category_totals;"
            "COMMIT; PRAGMA foreign_keys = ON;")))
      break;
  }
  check(conn->exec_batch("DROP TABLE links; DROP TABLE marks; DROP TABLE keyword_totals; "
                         "DROP TABLE category_totals;"));
}
BENCHMARK(BM_Floor)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

void BM_RematchLinksInPlace(benchmark::State& state) {
  Fixture& f = matched();
  matcher::RematchOptions options;
  options.workers = g_workers;
  for (auto _ : state) {
    if (auto s = matcher::match_past_triggers(*f.app, options); !s) state.SkipWithError(s.error_text().c_str());
  }
}
BENCHMARK(BM_RematchLinksInPlace)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

void BM_RematchLinksWiped(benchmark::State& state) {
  Fixture& f = matched();
  matcher::RematchOptions options;
  options.workers = g_workers;
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto conn = f.app->state->connection.lock();
      if (auto s = conn->exec_batch("DELETE FROM trigger_keywords;"); !s) state.SkipWithError(s.error_text().c_str());
    }
    state.ResumeTiming();
    if (auto s = matcher::match_past_triggers(*f.app, options); !s) state.SkipWithError(s.error_text().c_str());
  }
}
BENCHMARK(BM_RematchLinksWiped)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    if (i + 1 < argc && std::strcmp(argv[i], "--triggers") == 0) {
      g_triggers = std::atoll(argv[++i]);
    } else if (i + 1 < argc && std::strcmp(argv[i], "--workers") == 0) {
      g_workers = static_cast<unsigned>(std::atoi(argv[++i]));
    } else {
      argv[out++] = argv[i];
    }
  }
  argc = out;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
