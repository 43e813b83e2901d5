#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <random>

#include "base/broken_pipe.h"
#include "main/startup.h"

namespace tamolu::testing {

namespace fs = std::filesystem;

namespace {
// Every test binary runs the program's code as the program runs it.
const bool kBrokenPipesIgnored = (ignore_broken_pipes(), true);
}  // namespace

TempDir::TempDir() {
  std::random_device rd;
  path_ = fs::temp_directory_path() / ("tamolu-test-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

Status FakeShell::emit(const std::string& event, const nlohmann::ordered_json& payload) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.push_back({event, payload});
  return {};
}

void FakeShell::show_main_window() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++shows_;
}

std::optional<std::string> FakeShell::pick_save_path(const std::string&,
                                                     const std::vector<FileFilter>&) {
  return next_save_path;
}

std::optional<std::string> FakeShell::pick_open_path(const std::vector<FileFilter>&) {
  return next_open_path;
}

Status FakeShell::open_url(const std::string& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  opened_.push_back(url);
  return {};
}

std::vector<EmittedEvent> FakeShell::events() {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

int FakeShell::show_count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return shows_;
}

std::vector<std::string> FakeShell::opened_urls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return opened_;
}

TestApp::TestApp() {
  app = std::make_unique<App>(dir.path() / "data");
  app->shell = &shell;
  auto state = AppState::create();
  if (!state) {
    ADD_FAILURE() << state.error_text();
    return;
  }
  app->state = std::move(state).value();
  auto list = db::build_migration_list(db::embedded_migrations());
  if (!list) {
    ADD_FAILURE() << list.error_text();
    return;
  }
  auto s = setup_database(*app, *list);
  if (!s) ADD_FAILURE() << s.error_text();
  app->panic_hook_installed = true;
}

db::Connection& TestApp::unlocked_connection() {
  // Tests use this only while no other thread runs; the guard is released at
  // once and the reference stays valid for the App's life.
  return *app->state->connection.lock();
}

ScopedTimeZone::ScopedTimeZone(const char* tz) {
  if (const char* old = std::getenv("TZ")) previous_ = old;
  setenv("TZ", tz, 1);
  tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (previous_)
    setenv("TZ", previous_->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

void exec_or_fail(db::Connection& conn, const std::string& sql) {
  auto s = conn.exec_batch(sql);
  ASSERT_TRUE(s.ok()) << s.error_text() << "\nin: " << sql;
}

int64_t query_int(db::Connection& conn, const std::string& sql) {
  auto r = db::query_row(conn, sql, [](db::Statement& s) { return s.get_int64(0); });
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error_text()) << "\nin: " << sql;
  return r.ok() ? *r : -1;
}

}  // namespace tamolu::testing
