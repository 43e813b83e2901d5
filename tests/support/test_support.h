// Shared fixtures for the C++ tests: temporary folders, a fake shell, an App
// over a real migrated database file, and time-zone switching.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app.h"

namespace tamolu::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets (or, for a null value, clears) an environment variable for the
// scope, and puts the old value back at its end.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct EmittedEvent {
  std::string name;
  nlohmann::ordered_json payload;
};

class FakeShell : public Shell {
 public:
  Status emit(const std::string& event, const nlohmann::ordered_json& payload) override;
  void show_main_window() override;
  std::optional<std::string> pick_save_path(const std::string& default_name,
                                            const std::vector<FileFilter>& filters) override;
  std::optional<std::string> pick_open_path(const std::vector<FileFilter>& filters) override;
  Status open_url(const std::string& url) override;

  std::vector<EmittedEvent> events();
  int show_count();
  std::vector<std::string> opened_urls();

  // What the next dialogs answer (nothing: the user cancels).
  std::optional<std::string> next_save_path;
  std::optional<std::string> next_open_path;

 private:
  std::mutex mutex_;
  std::vector<EmittedEvent> events_;
  std::vector<std::string> opened_;
  int shows_ = 0;
};

// An App whose data folder is a fresh temporary folder, set up as the
// program does (database file migrated, settings read, matcher built).
struct TestApp {
  TempDir dir;
  FakeShell shell;
  std::unique_ptr<App> app;

  TestApp();  // fails the current test on a setup error
  db::Connection& unlocked_connection();  // for fixtures, single-threaded only
};

// Sets TZ for the scope and restores the previous value.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz);
  ~ScopedTimeZone();

 private:
  std::optional<std::string> previous_;
};

// Rows of a query as "a|b,c|d"; NULL is written as "NULL". Fails the test on
// an error.
template <class... Args>
std::string query_rows(db::Connection& conn, const std::string& sql, const Args&... args) {
  std::string out;
  auto s = db::query_each(
      conn, sql,
      [&](db::Statement& st) {
        if (!out.empty()) out += ",";
        for (int i = 0; i < st.column_count(); ++i) {
          if (i) out += "|";
          const unsigned char* t = sqlite3_column_text(st.raw(), i);
          out += t ? reinterpret_cast<const char*>(t) : "NULL";
        }
        return Status();
      },
      args...);
  if (!s.ok()) ADD_FAILURE() << s.error_text() << "\nin: " << sql;
  return out;
}

// Runs SQL on a connection and fails the test on error.
void exec_or_fail(db::Connection& conn, const std::string& sql);
int64_t query_int(db::Connection& conn, const std::string& sql);

// A check whose tool (a program, a library, root's rights to mount) is
// missing fails and names it: CI installs every tool with
// scripts/install-deps.sh and must never pass with less tested. Only where
// the environment says TAMOLU_TESTS_SKIP_MISSING_TOOLS=1 does it skip.
inline constexpr const char* kSkipMissingToolsVariable = "TAMOLU_TESTS_SKIP_MISSING_TOOLS";

inline bool missing_tools_may_skip() {
  const char* value = std::getenv(kSkipMissingToolsVariable);
  return value && std::string(value) == "1";
}

}  // namespace tamolu::testing

// Ends the current test or fixture set-up unless `present` holds: a skip
// where the environment allows it, a failure otherwise. `why` streams the
// reason ("Xvfb is not installed").
#define TAMOLU_NEED_TOOL(present, why)                                                    \
  GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                           \
  if (present) {                                                                          \
  } else if (::tamolu::testing::missing_tools_may_skip())                                 \
    GTEST_SKIP() << why;                                                                  \
  else                                                                                    \
    GTEST_FAIL() << why << " (scripts/install-deps.sh installs what the tests need; "     \
                 << ::tamolu::testing::kSkipMissingToolsVariable << "=1 skips instead)"
