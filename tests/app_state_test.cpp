// The shared state's plumbing: panic recording, the settings stores.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "app/run_guarded.h"
#include "base/settings_store.h"
#include "data_collection/settings.h"
#include "support/test_support.h"

namespace tamolu {
namespace {

using testing::query_int;
using testing::TestApp;

TEST(Panics, RecordedAfterUnwindingEvenWhenTheConnectionWasHeld) {
  TestApp t;
  // The body fails while it holds the connection lock: the record must wait
  // for the unwinding, not deadlock on the lock.
  bool finished = run_guarded(*t.app, [&] {
    auto conn = t.app->state->connection.lock();
    panic("the message");
  });
  EXPECT_FALSE(finished);
  auto conn = t.app->state->connection.lock();
  auto row = db::query_row(*conn, "SELECT text, version FROM panics", [](db::Statement& s) {
    return Result<std::pair<std::string, std::string>>(
        std::make_pair(*s.get_text(0), *s.get_text(1)));
  });
  ASSERT_TRUE(row.ok()) << row.error_text();
  EXPECT_EQ(row->first.rfind("panicked at tests/app_state_test.cpp:", 0), 0u) << row->first;
  EXPECT_EQ(row->first.substr(row->first.size() - 13), ":\nthe message");
  EXPECT_EQ(row->second, "0.17.26");
}

TEST(Panics, ConcurrentPanicsLeaveOneRowEach) {
  TestApp t;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] { run_guarded(*t.app, [] { throw std::runtime_error("boom"); }); });
  for (auto& th : threads) th.join();
  auto conn = t.app->state->connection.lock();
  EXPECT_EQ(query_int(*conn, "SELECT COUNT(DISTINCT id) FROM panics"), 4);
}

TEST(SettingsStores, SharedPerFileAndKeptInsideTheDataFolder) {
  testing::TempDir dir;
  SettingsStores stores(dir.path());
  ASSERT_TRUE(stores.with_store(".settings", [](SettingsStore& s) {
    s.set("a", 1);
    return s.save();
  }).ok());
  // The same instance is handed out again: an unsaved key set through one
  // user is seen by the next.
  ASSERT_TRUE(stores.with_store("./.settings", [](SettingsStore& s) {
    s.set("b", true);
    return Status();
  }).ok());
  ASSERT_TRUE(stores.with_store(".settings", [](SettingsStore& s) {
    EXPECT_TRUE(s.has("a"));
    EXPECT_TRUE(s.has("b"));
    return Status();
  }).ok());

  for (const char* bad : {"../outside", "/etc/passwd", "a/../../b", ""}) {
    auto s = stores.with_store(bad, [](SettingsStore&) { return Status(); });
    EXPECT_FALSE(s.ok()) << bad;
  }

  SettingsStores reopened(dir.path());
  ASSERT_TRUE(reopened.with_store(".settings", [](SettingsStore& s) {
    EXPECT_EQ(s.values().dump(), R"({"a":1})");
    return Status();
  }).ok());
}

TEST(SettingsStores, DataCollectionSwitchIsReadAsABooleanOnly) {
  struct Case {
    const char* file;  // nullptr: no file
    bool expected;
  } cases[] = {{nullptr, false},
               {R"({"is_data_collection_enabled":true})", true},
               {R"({"is_data_collection_enabled":false})", false},
               {R"({"is_data_collection_enabled":"true"})", false},
               {"not json", false}};
  for (const auto& c : cases) {
    testing::TempDir dir;
    if (c.file) std::ofstream(dir.path() / ".settings") << c.file;
    App app(dir.path());
    auto r = data_collection::load_settings(app);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, c.expected) << (c.file ? c.file : "(none)");
  }
}

}  // namespace
}  // namespace tamolu
