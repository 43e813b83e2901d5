// Report and listing commands over a synthetic year of activity.
//
// The year: 1,000,000 spans of 31.536 s each, back to back from
// 2025-01-01T00:00:00Z over 365 days, on the seeded catalogue. 70% are linked
// to one keyword (every tenth of those to a second one), 30% are marked
// uncategorized, 5% focused, and the day tables hold the matching totals.
// One keyword of the category with the most keywords is busy: it is also linked to
// every tenth span, about 102,000 in all. Everything is generated with bulk
// SQL in one transaction, in TZ=UTC.
//
//   --write-year=PATH [--year-start=EPOCH]  only writes the year, starting
//   at EPOCH (default 2025-01-01), to the database file PATH and exits
//   (bench/pages uses it to open the real window on a year).
//   --year-file=PATH  starts from a copy of a year written so (with the
//   default start) instead of generating it: the same data, without the
//   generation's minutes when runs are repeated.
//
// Each benchmark reports p50_ms and p95_ms of its iterations besides the
// mean. "home_day" is what the dashboard asks for one day; the day used is
// 2025-07-01, in the middle of the data, where a range over an unindexed
// date would scan the most.
//
// "page" runs each paged list (a day's, the busy keyword's and category's,
// all uncategorized, and a year's range) at its first, second, middle,
// second-to-last and last page. The "far" benchmarks add one span whose id
// is --far-id (default 2^63-1) first; "after_delete_all" deletes every
// uncategorized span first.
//
//   build/bench/queries_bench [--far-id=N] [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "base/config.h"
#include "bench_year.h"
#include "base/json_text.h"
#include "commands/router.h"
#include "db/migrations.h"
#include "main/startup.h"
#include "tracker/booking.h"

namespace {

using tamolu::Json;
namespace fs = std::filesystem;

class NullShell : public tamolu::Shell {
 public:
  tamolu::Status emit(const std::string&, const Json&) override { return {}; }
  void show_main_window() override {}
  std::optional<std::string> pick_save_path(const std::string&,
                                            const std::vector<tamolu::FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<std::string> pick_open_path(const std::vector<tamolu::FileFilter>&) override {
    return std::nullopt;
  }
  tamolu::Status open_url(const std::string&) override { return {}; }
};

// The category with the most keywords, and its first keyword.
constexpr const char* kBusyCategorySql =
    "SELECT category_id FROM category_keywords GROUP BY category_id ORDER BY COUNT(*) DESC, "
    "category_id LIMIT 1";
using tamolu::bench::year_sql::kBusyKeywordSql;

struct Year {
  fs::path dir;
  NullShell shell;
  std::unique_ptr<tamolu::App> app;
  fs::path snapshot;  // the generated year, for benchmarks that destroy it
};

Year* g_year = nullptr;
int64_t g_year_start = 1735689600;  // 2025-01-01T00:00:00Z
std::string g_write_year;
std::string g_year_file;

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "queries_bench: %s\n", what.c_str());
  std::exit(1);
}

void check(const tamolu::Status& s, const char* what) {
  if (!s) die(std::string(what) + ": " + s.error_text());
}

void build_year(Year& y) {
  std::random_device rd;
  y.dir = fs::temp_directory_path() / ("tamolu-bench-" + std::to_string(rd()));
  fs::create_directories(y.dir);
  y.app = std::make_unique<tamolu::App>(y.dir / "data");
  if (!g_year_file.empty()) {
    fs::create_directories(y.app->data_dir);
    fs::copy_file(g_year_file, y.app->data_dir / tamolu::config::kDatabaseFileName);
  }
  y.app->shell = &y.shell;
  auto state = tamolu::AppState::create();
  if (!state) die(state.error_text());
  y.app->state = std::move(state).value();
  auto list = tamolu::db::build_migration_list(tamolu::db::embedded_migrations());
  if (!list) die(list.error_text());
  check(tamolu::setup_database(*y.app, *list), "setup");
  y.app->panic_hook_installed = true;

  auto started = std::chrono::steady_clock::now();
  auto conn = y.app->state->connection.lock();
  if (!g_year_file.empty()) {
    y.snapshot = g_year_file;
    check(conn->exec_batch("PRAGMA wal_checkpoint(TRUNCATE)"), "checkpoint");
    return;
  }
  check(tamolu::bench::write_year(*conn, g_year_start), "generating the year");
  if (!g_write_year.empty()) y.snapshot = g_write_year;
  else y.snapshot = y.dir / "year.sqlite3";
  auto snap = conn->prepare("VACUUM INTO ?1");
  if (!snap) die(snap.error_text());
  check(snap->bind(1, y.snapshot.string()), "bind");
  if (auto r = snap->step(); !r) die(r.error_text());
  // The year was written in one transaction, so the log holds all of it and
  // every read would look its pages up there. The program empties the log
  // when it opens the file, and a running one keeps it short, so the lists
  // are measured on the file as a user's program reads it.
  check(conn->exec_batch("PRAGMA wal_checkpoint(TRUNCATE)"), "checkpoint");
  std::fprintf(stderr, "queries_bench: year generated in %.1f s\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

// Copies the snapshot back over the live database.
void restore_year() {
  auto src = tamolu::db::Connection::open(g_year->snapshot.string());
  if (!src) die(src.error_text());
  auto conn = g_year->app->state->connection.lock();
  sqlite3_backup* b = sqlite3_backup_init(conn->raw(), "main", src->raw(), "main");
  if (!b) die(conn->last_error());
  int rc = sqlite3_backup_step(b, -1);
  sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) die("restore: " + std::string(sqlite3_errstr(rc)));
  check(conn->exec_batch("PRAGMA wal_checkpoint(TRUNCATE)"), "checkpoint");
}

Json must(const char* name, const Json& args) {
  auto r = tamolu::commands::run_command(*g_year->app, name, args);
  if (!r) die(std::string(name) + ": " + r.error_text());
  return std::move(r).value();
}

bool available(const char* name) {
  auto r = tamolu::commands::run_command(*g_year->app, name, Json::object());
  return r || r.error_text().find("is not available yet") == std::string::npos;
}

// Run before each timed call, untimed, when set.
std::function<void()> g_before_each;

template <class F>
void timed(benchmark::State& state, F&& body) {
  std::vector<double> ms;
  for (auto _ : state) {
    if (g_before_each) g_before_each();
    auto t0 = std::chrono::steady_clock::now();
    body();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    ms.push_back(s * 1000.0);
  }
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p95_ms"] = at(0.95);
}

const Json kDay = {{"from", "2025-07-01T00:00:00Z"}, {"to", "2025-07-01T23:59:59Z"}};

Json with(Json base, const Json& more) {
  for (auto& [k, v] : more.items()) base[k] = v;
  return base;
}

const Json kTriggerPage = with(kDay, {{"currentPage", 1}, {"limit", 17}});
const Json kUncategorizedPage = {{"currentPage", 1}, {"limit", 100}};

void home_call(benchmark::State& state, const char* name, const Json& args) {
  timed(state, [&] { benchmark::DoNotOptimize(must(name, args)); });
}

void BM_productivity_day(benchmark::State& s) {
  home_call(s, "select_daily_productivity_reports", kDay);
}
void BM_timeline_day(benchmark::State& s) { home_call(s, "select_timeline_triggers", kDay); }
void BM_category_reports_day(benchmark::State& s) {
  home_call(s, "select_daily_category_reports", kDay);
}
void BM_keyword_reports_day(benchmark::State& s) {
  home_call(s, "select_daily_keyword_reports", kDay);
}
void BM_trigger_page_day(benchmark::State& s) {
  home_call(s, "select_triggers_with_pagination", kTriggerPage);
}
void BM_uncategorized_page(benchmark::State& s) {
  home_call(s, "select_all_uncategorized_triggers_with_pagination", kUncategorizedPage);
}

void BM_home_day(benchmark::State& s) {
  timed(s, [&] {
    benchmark::DoNotOptimize(must("select_daily_productivity_reports", kDay));
    benchmark::DoNotOptimize(must("select_timeline_triggers", kDay));
    benchmark::DoNotOptimize(must("select_daily_category_reports", kDay));
    benchmark::DoNotOptimize(must("select_daily_keyword_reports", kDay));
    benchmark::DoNotOptimize(must("select_triggers_with_pagination", kTriggerPage));
    benchmark::DoNotOptimize(
        must("select_all_uncategorized_triggers_with_pagination", kUncategorizedPage));
  });
}

void BM_productivity_30_days(benchmark::State& s) {
  const Json range = {{"from", "2025-06-01T00:00:00Z"}, {"to", "2025-06-30T23:59:59Z"}};
  home_call(s, "select_daily_productivity_reports", range);
}

// The reports page asks once per day of the period shown.
void BM_productivity_30_single_days(benchmark::State& s) {
  std::vector<Json> days;
  for (int d = 1; d <= 30; ++d) {
    char from[32], to[32];
    std::snprintf(from, sizeof from, "2025-06-%02dT00:00:00Z", d);
    std::snprintf(to, sizeof to, "2025-06-%02dT23:59:59Z", d);
    days.push_back({{"from", from}, {"to", to}});
  }
  timed(s, [&] {
    for (const auto& d : days) benchmark::DoNotOptimize(must("select_daily_productivity_reports", d));
  });
}

int64_t query_id(const char* sql) {
  auto conn = g_year->app->state->connection.lock();
  auto r = tamolu::db::query_row(*conn, sql,
                                 [](tamolu::db::Statement& s) { return s.get_int64(0); });
  if (!r) die(r.error_text());
  return *r;
}
int64_t busy_keyword() {
  static const int64_t id = query_id(kBusyKeywordSql);
  return id;
}
int64_t busy_category() {
  static const int64_t id = query_id(kBusyCategorySql);
  return id;
}

const Json kYear = {{"from", "2025-01-01T00:00:00Z"}, {"to", "2025-12-31T23:59:59Z"}};

// The paged lists as the page control reaches them: first, second, middle,
// second-to-last and last page, each call with its count. The last page is
// worked out from the count a first call answers.
struct PagedList {
  const char* name;
  const char* command;
  Json args;   // without currentPage
  int64_t limit;
  bool rows_first = false;  // the answer's first element counts rows, not pages
};
std::vector<PagedList> paged_lists() {
  return {
      {"day", "select_triggers_with_pagination", with(kDay, {{"limit", 17}}), 17},
      {"keyword", "select_keyword_triggers_with_pagination",
       {{"keywordId", busy_keyword()}, {"limit", 17}}, 17},
      {"category", "select_category_triggers_with_pagination",
       {{"categoryId", busy_category()}, {"limit", 17}}, 17},
      {"uncategorized", "select_all_uncategorized_triggers_with_pagination", {{"limit", 100}}, 100,
       true},
      {"year", "select_triggers_with_pagination", with(kYear, {{"limit", 17}}), 17},
  };
}
enum Which { kFirst, kSecond, kMiddle, kSecondToLast, kLast };
const char* const kWhich[] = {"first", "second", "middle", "second_to_last", "last"};

void BM_page(benchmark::State& s) {
  const PagedList list = paged_lists()[static_cast<size_t>(s.range(0))];
  const Json first = must(list.command, with(list.args, {{"currentPage", 1}}));
  int64_t pages = first[0].get<int64_t>();
  if (list.rows_first) pages = (pages + list.limit - 1) / list.limit;
  const int64_t page[] = {1, 2, std::max<int64_t>(1, pages / 2), std::max<int64_t>(1, pages - 1),
                          std::max<int64_t>(1, pages)};
  const int64_t at = page[s.range(1)];
  s.SetLabel(std::string(list.name) + " " + kWhich[s.range(1)] + " (page " + std::to_string(at) +
             " of " + std::to_string(pages) + ")");
  const Json args = with(list.args, {{"currentPage", at}});
  timed(s, [&] { benchmark::DoNotOptimize(must(list.command, args)); });
}
void page_args(benchmark::internal::Benchmark* b) {
  for (int list = 0; list < 5; ++list)
    for (int which = kFirst; which <= kLast; ++which) b->Args({list, which});
}

// The uncategorized spans of a range (the whole year here), a page of them.
void BM_uncategorized_range_page_at(benchmark::State& s) {
  home_call(s, "select_uncategorized_triggers_with_pagination",
            with(kYear, {{"currentPage", s.range(0)}, {"limit", 17}}));
}
void BM_timeline_year(benchmark::State& s) { home_call(s, "select_timeline_triggers", kYear); }
void BM_timeline_31_days(benchmark::State& s) {
  home_call(s, "select_timeline_triggers",
            {{"from", "2025-06-01T00:00:00Z"}, {"to", "2025-07-02T00:00:00Z"}});
}
// The whole way of a call: the command through the router, then the text
// the bridge hands to the page.
void sent_call(benchmark::State& state, const char* name, const Json& args) {
  size_t bytes = 0;
  timed(state, [&] {
    std::string text = tamolu::json_text(must(name, args), "{\"ok\":", "}");
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  });
  state.counters["bytes"] = static_cast<double>(bytes);
}
void BM_timeline_day_sent(benchmark::State& s) { sent_call(s, "select_timeline_triggers", kDay); }
void BM_timeline_year_sent(benchmark::State& s) { sent_call(s, "select_timeline_triggers", kYear); }
// What each page asks for when it opens, with its default week.
std::vector<Json> week_days() {
  std::vector<Json> days;
  for (int d = 24; d <= 30; ++d) {
    char from[32], to[32];
    std::snprintf(from, sizeof from, "2025-06-%02dT00:00:00Z", d);
    std::snprintf(to, sizeof to, "2025-06-%02dT23:59:59Z", d);
    days.push_back({{"from", from}, {"to", to}});
  }
  days.push_back({{"from", "2025-07-01T00:00:00Z"}, {"to", "2025-07-01T23:59:59Z"}});
  return days;
}
const Json kWeek = {{"from", "2025-06-24T00:00:00Z"}, {"to", "2025-07-01T23:59:59Z"}};

void BM_keywords_list(benchmark::State& s) { home_call(s, "select_keywords", Json::object()); }
void BM_reports_page(benchmark::State& s) {
  auto days = week_days();
  timed(s, [&] {
    benchmark::DoNotOptimize(must("select_daily_productivity_reports", kWeek));
    for (const auto& d : days) benchmark::DoNotOptimize(must("select_daily_productivity_reports", d));
    benchmark::DoNotOptimize(must("select_daily_category_reports", kWeek));
    benchmark::DoNotOptimize(must("select_daily_keyword_reports", kWeek));
  });
}
// A details page: the item, its links, one total per day of the week shown
// and the first page of its activity.
struct DetailsPage {
  const char* item;
  const char* item_key;
  const char* links;
  const char* reports;
  const char* activity;
  const char* key;  // of the links and the activity
};
void details_page(benchmark::State& s, const DetailsPage& p, int64_t id) {
  auto days = week_days();
  timed(s, [&] {
    benchmark::DoNotOptimize(must(p.item, {{p.item_key, id}}));
    benchmark::DoNotOptimize(must(p.links, {{p.key, id}}));
    for (const auto& d : days) benchmark::DoNotOptimize(must(p.reports, with(d, {{"id", id}})));
    benchmark::DoNotOptimize(must(p.activity, {{p.key, id}, {"currentPage", 1}, {"limit", 17}}));
  });
}
void BM_category_details_page(benchmark::State& s) {
  details_page(s,
               {"select_category_by_id", "id", "select_category_keywords", "select_category_reports",
                "select_category_triggers_with_pagination", "categoryId"},
               busy_category());
}
void BM_keyword_details_page(benchmark::State& s) {
  details_page(s,
               {"select_keyword_by_id", "keywordId", "select_keyword_categories",
                "select_keyword_reports", "select_keyword_triggers_with_pagination", "keywordId"},
               busy_keyword());
}

void destructive(benchmark::State& state, const char* name) {
  if (!available(name)) {
    state.SkipWithError((std::string(name) + " is not built yet").c_str());
    return;
  }
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    restore_year();
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(must(name, Json::object()));
    double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(sec);
    ms.push_back(sec * 1000.0);
  }
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  }
  restore_year();
}

void BM_delete_all_data(benchmark::State& s) { destructive(s, "delete_all_data"); }
void BM_match_past_triggers(benchmark::State& s) { destructive(s, "match_past_triggers"); }

// The pages again once a span in the middle of the year is deleted, as the
// user deletes activity, and once a span with a far id is added (an
// imported file can hold one): nothing may depend on how the ids spread.
int64_t g_far_id = INT64_MAX;
void BM_page_with_a_gap(benchmark::State& s) {
  static bool deleted = false;
  if (!deleted) {
    auto conn = g_year->app->state->connection.lock();
    check(conn->exec_batch("DELETE FROM triggers WHERE id = 500000"), "deleting a span");
    deleted = true;
  }
  BM_page(s);
}
void add_far_span() {
  static bool added = false;
  if (added) return;
  // Looked up before the lock is taken: the lookup takes it too, and a run
  // of the far benchmarks alone would otherwise wait on itself.
  const int64_t keyword = busy_keyword();
  auto conn = g_year->app->state->connection.lock();
  const std::string id = std::to_string(g_far_id);
  check(conn->exec_batch("INSERT INTO triggers(id, title, executable_name, date_from, date_to) "
                         "VALUES (" + id + ", 'far', '/usr/bin/far', '2025-07-01 12:00:00+00:00', "
                         "'2025-07-01 12:00:10+00:00');"
                         "INSERT INTO trigger_keywords(keyword_id, trigger_id) VALUES (" +
                         std::to_string(keyword) + ", " + id + ");"
                         "INSERT INTO focused_triggers(trigger_id) VALUES (" + id + ");"),
        "adding a far span");
  added = true;
}
void BM_far_page(benchmark::State& s) {
  add_far_span();
  BM_page(s);
}
void BM_far_timeline_day(benchmark::State& s) {
  add_far_span();
  BM_timeline_day(s);
}
void BM_far_home_day(benchmark::State& s) {
  add_far_span();
  BM_home_day(s);
}

// The pages once "Delete all" has removed every uncategorized span (three in
// ten, all through the year), so the ids have gaps everywhere.
void BM_page_after_delete_all(benchmark::State& s) {
  static bool deleted = false;
  if (!deleted) {
    must("delete_all_uncategorized_triggers", Json::object());
    deleted = true;
  }
  BM_page(s);
}

// The tracker's write of one span (a keyword span: the trigger, its link and
// the day totals, in one transaction) at a year of data.
void BM_store_span(benchmark::State& s) {
  const int64_t keyword = busy_keyword(), category = busy_category();
  tamolu::WindowRecord span;
  span.title = "Window title";
  span.executable_name = "/usr/bin/app";
  span.date_from = tamolu::db::Instant(std::chrono::seconds(g_year_start + 400 * 86400));
  timed(s, [&] {
    span.date_from += std::chrono::seconds(30);
    span.date_to = span.date_from + std::chrono::seconds(30);
    span.seconds = 30;
    auto conn = g_year->app->state->connection.lock();
    auto id = tamolu::tracker::store_span(*conn, span, false, {keyword}, {category});
    if (!id) die(id.error_text());
  });
}

}  // namespace

#define MS(b, n) BENCHMARK(b)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(n)
MS(BM_productivity_day, 100);
MS(BM_timeline_day, 100);
MS(BM_category_reports_day, 100);
MS(BM_keyword_reports_day, 100);
MS(BM_trigger_page_day, 100);
MS(BM_uncategorized_page, 100);
MS(BM_home_day, 100);
MS(BM_productivity_30_days, 100);
MS(BM_productivity_30_single_days, 20);
MS(BM_page, 10)->Apply(page_args);
MS(BM_uncategorized_range_page_at, 5)->Arg(1)->Arg(2000);
MS(BM_timeline_year, 3);
MS(BM_timeline_31_days, 10);
MS(BM_timeline_day_sent, 100);
MS(BM_timeline_year_sent, 3);
MS(BM_keywords_list, 20);
MS(BM_reports_page, 10);
MS(BM_category_details_page, 10);
MS(BM_keyword_details_page, 10);
MS(BM_delete_all_data, 3);
MS(BM_match_past_triggers, 2);
// Last: each changes the year for those after it.
MS(BM_page_with_a_gap, 10)->Apply(page_args);
MS(BM_far_timeline_day, 100);
MS(BM_far_home_day, 100);
MS(BM_far_page, 10)->Apply(page_args);
MS(BM_page_after_delete_all, 10)->Apply(page_args);
MS(BM_store_span, 200);

int main(int argc, char** argv) {
  setenv("TZ", "UTC", 1);
  tzset();
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a.rfind("--write-year=", 0) == 0) g_write_year = a.substr(13);
    else if (a.rfind("--year-file=", 0) == 0) g_year_file = a.substr(12);
    else if (a.rfind("--year-start=", 0) == 0) g_year_start = std::stoll(std::string(a.substr(13)));
    else if (a.rfind("--far-id=", 0) == 0) g_far_id = std::stoll(std::string(a.substr(9)));
    else argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Year year;
  g_year = &year;
  build_year(year);
  if (!g_write_year.empty()) {
    year.app.reset();
    std::error_code ec;
    fs::remove_all(year.dir, ec);
    return 0;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_year = nullptr;
  year.app.reset();
  std::error_code ec;
  fs::remove_all(year.dir, ec);
  return 0;
}
