// The database part of the start (shared by the program and the test host)
// over data folders that hold what a hostile world or an unlucky user could
// leave there: every start either works or says why, and none crashes or
// hangs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "app/app.h"
#include "commands/commands.h"
#include "data_collection/settings.h"
#include "db/migrations.h"
#include "main/startup.h"
#include "support/test_support.h"

namespace tamolu {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

struct Started {
  Status status;
  std::string stderr_text;
  bool data_collection = true;
  std::string settings;  // the store's values as JSON text, after the start
};

// The program's database setup on `app` (whose folder is its data), with
// `shell` as its shell.
Status set_up(App& app, testing::FakeShell& shell) {
  app.shell = &shell;
  app.state = std::move(AppState::create()).value();
  auto list = db::build_migration_list(db::embedded_migrations());
  if (!list) return list.error();
  return setup_database(app, *list);
}

// One start on `data`, as the program's setup runs it, on a thread of its
// own so that a start that hangs fails the test instead of holding it.
Started start_on(const fs::path& data) {
  auto run = [data]() {
    Started out;
    testing::FakeShell shell;
    App app(data);
    ::testing::internal::CaptureStderr();
    out.status = set_up(app, shell);
    out.stderr_text = ::testing::internal::GetCapturedStderr();
    out.data_collection = app.state->data_collection_flag.load();
    (void)app.stores.with_store(kSettingsStoreName, [&](SettingsStore& store) -> Status {
      out.settings = store.values().dump();
      return {};
    });
    return out;
  };
  auto future = std::async(std::launch::async, run);
  if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the start did not end within 60 s";
    std::_Exit(1);  // the hanging thread cannot be joined
  }
  return future.get();
}

// Each settings file in turn: the start goes on with an empty store (the
// switch off), and standard error says why.
TEST(StartWithHostileFiles, ASettingsFileThatCannotBeReadLeavesTheStoreEmpty) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> make;
    std::string said;  // in the standard error text
  };
  const std::vector<Case> cases = {
      {"deep",
       [](const fs::path& p) {
         write_file(p, "{\"is_data_collection_enabled\": true, \"x\": " +
                           std::string(100000, '[') + std::string(100000, ']') + "}");
       },
       "was not read: the JSON text nests deeper than 64 levels; the store starts empty"},
      {"huge",
       [](const fs::path& p) {
         std::ofstream out(p, std::ios::binary);
         out << "{\"is_data_collection_enabled\": true, \"x\": \"";
         std::string block(1 << 20, 'a');
         for (int i = 0; i < 200; ++i) out << block;
         out << "\"}";
       },
       "is larger than 1 MiB and was not read; the store starts empty"},
      {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "is not a regular file and was not read; the store starts empty"},
      {"folder", [](const fs::path& p) { fs::create_directories(p / "inside"); },
       "the settings file cannot be used (store path names a folder: .settings); the store "
       "starts empty"},
      {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "the settings file cannot be used (store path must stay inside the data folder: "
       ".settings); the store starts empty"},
      {"not-an-object", [](const fs::path& p) { write_file(p, "[true]"); }, "failed to parse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    c.make(data / ".settings");
    Started s = start_on(data);
    ASSERT_TRUE(s.status.ok()) << s.status.error_text();
    EXPECT_NE(s.stderr_text.find(c.said), std::string::npos) << s.stderr_text;
    EXPECT_FALSE(s.data_collection);
    if (c.name != "folder" && c.name != "device") {
      EXPECT_EQ(s.settings, "{\"is_data_collection_enabled\":false}");
    }
  }
}

TEST(StartWithHostileFiles, AGoodSettingsFileIsReadWithoutAWord) {
  testing::TempDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  // Nested to the bound, and just under the size bound.
  std::string nested = std::string(63, '[') + std::string(63, ']');
  std::string text = "{\"is_data_collection_enabled\": true, \"n\": " + nested + ", \"pad\": \"";
  text += std::string(kMaxSettingsFileBytes - text.size() - 2, 'p') + "\"}";
  ASSERT_EQ(text.size(), kMaxSettingsFileBytes);
  write_file(data / ".settings", text);
  Started s = start_on(data);
  ASSERT_TRUE(s.status.ok()) << s.status.error_text();
  EXPECT_TRUE(s.data_collection);
  EXPECT_EQ(s.stderr_text, "");
}

// A named pipe left where the store writes before its rename would block
// the save (and the store's lock with it): it is taken away first.
TEST(StartWithHostileFiles, APipeBesideTheSettingsFileDoesNotHoldASave) {
  testing::TempDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  ASSERT_EQ(::mkfifo((data / ".settings.tmp").c_str(), 0600), 0);
  testing::FakeShell shell;
  App app(data);
  ASSERT_TRUE(set_up(app, shell).ok());
  auto saved = std::async(std::launch::async, [&] {
    return commands::set_is_data_collection_enabled(
        app, commands::Args("set_is_data_collection_enabled", Json{{"isEnabled", true}}));
  });
  if (saved.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the save did not end within 60 s";
    std::_Exit(1);
  }
  auto r = saved.get();
  ASSERT_TRUE(r.ok()) << r.error_text();
  std::ifstream in(data / ".settings");
  EXPECT_EQ(Json::parse(in, nullptr, false).value("is_data_collection_enabled", false), true);
  EXPECT_FALSE(fs::exists(data / ".settings.tmp"));
}

// What stands at the database's own names must be a file: a pipe there
// would hold SQLite's first read forever.
TEST(StartWithHostileFiles, ADatabaseNameThatIsNoFileStopsTheStartWithItsReason) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    SCOPED_TRACE(suffix);
    testing::TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    const fs::path at = data / (std::string(".sqlite3") + suffix);
    ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
    Started s = start_on(data);
    ASSERT_FALSE(s.status.ok());
    EXPECT_EQ(s.status.error_text(), "the database file " + at.string() + " is not a regular file");
  }
  testing::TempDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data / ".sqlite3");
  Started s = start_on(data);
  ASSERT_FALSE(s.status.ok());
  EXPECT_EQ(s.status.error_text(),
            "the database file " + (data / ".sqlite3").string() + " is not a regular file");
}

// A staging copy left by an import that was killed goes at the next start;
// nothing else of the folder is touched.
TEST(StartWithHostileFiles, StaleStagingCopiesOfAnImportAreRemoved) {
  testing::TempDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data / ".sqlite3.import-dirdir");
  for (const char* name : {".sqlite3.import-a1B2c3", ".sqlite3.import-a1B2c3-journal",
                           ".sqlite3.import-Zz9yX8-wal", ".sqlite3.import-Zz9yX8-shm",
                           ".sqlite3.import-short", ".sqlite3.import-a1B2c3.bak", "notes.txt"})
    write_file(data / name, std::string(4096, 'x'));
  testing::FakeShell shell;
  {
    App app(data);
    ASSERT_TRUE(set_up(app, shell).ok());
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(data)) {
    std::string name = e.path().filename().string();
    if (name.rfind(".sqlite3.", 0) == 0 || name == "notes.txt") left.push_back(name);
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".sqlite3.import-a1B2c3.bak", ".sqlite3.import-dirdir",
                                            ".sqlite3.import-short", "notes.txt"}))
      << ::testing::PrintToString(left);
}

}  // namespace
}  // namespace tamolu
