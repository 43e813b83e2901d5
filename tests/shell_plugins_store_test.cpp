// The page's settings store over the shared SettingsStores: what the page
// writes the native side reads, and the other way round, and nothing
// leaves the data folder.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "commands/commands.h"
#include "data_collection/settings.h"
#include "shell/plugins/store.h"
#include "support/test_support.h"

namespace tamolu::shell::plugins {
namespace {

using commands::Json;
using testing::TempDir;
using testing::TestApp;

int64_t load(SettingsStores& stores, const std::string& path) {
  auto rid = store_command(stores, "load", Json{{"path", path}});
  EXPECT_TRUE(rid.ok()) << (rid ? "" : rid.error_text());
  return rid ? rid->get<int64_t>() : -1;
}

Json call(SettingsStores& stores, const std::string& command, Json args) {
  auto answer = store_command(stores, command, args);
  EXPECT_TRUE(answer.ok()) << command << ": " << (answer ? "" : answer.error_text());
  return answer ? *answer : Json("error");
}

Json file_json(const std::filesystem::path& file) {
  std::ifstream in(file);
  return Json::parse(in, nullptr, false);
}

TEST(StorePlugin, RoundTripOfEveryValueKindThroughTheFile) {
  TempDir dir;
  const Json values = Json::array({true, 0, -17, 2.5, "text", nullptr, Json::array({1, "a"}),
                                   Json{{"nested", Json{{"k", false}}}}});
  {
    SettingsStores stores(dir.path());
    int64_t rid = load(stores, ".settings");
    for (size_t i = 0; i < values.size(); ++i)
      EXPECT_EQ(call(stores, "set", Json{{"rid", rid}, {"key", "k" + std::to_string(i)}, {"value", values[i]}}),
                Json(nullptr));
    EXPECT_EQ(call(stores, "save", Json{{"rid", rid}}), Json(nullptr));
  }
  // A fresh collection, as after a restart of the program, reads the file.
  SettingsStores stores(dir.path());
  int64_t rid = load(stores, ".settings");
  for (size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(call(stores, "get", Json{{"rid", rid}, {"key", "k" + std::to_string(i)}}),
              Json::array({values[i], true}))
        << i;
  EXPECT_EQ(call(stores, "get", Json{{"rid", rid}, {"key", "absent"}}), Json::array({nullptr, false}));
  EXPECT_EQ(call(stores, "delete", Json{{"rid", rid}, {"key", "k0"}}), Json(true));
  EXPECT_EQ(call(stores, "delete", Json{{"rid", rid}, {"key", "k0"}}), Json(false));
  EXPECT_EQ(call(stores, "get", Json{{"rid", rid}, {"key", "k0"}}), Json::array({nullptr, false}));
}

TEST(StorePlugin, UnsavedChangesStayInMemoryOnly) {
  TempDir dir;
  SettingsStores stores(dir.path());
  int64_t rid = load(stores, ".settings");
  call(stores, "set", Json{{"rid", rid}, {"key", "a"}, {"value", 1}});
  EXPECT_FALSE(std::filesystem::exists(dir.path() / ".settings"));
  // A second handle on the same file sees the one shared instance.
  int64_t other = load(stores, ".settings");
  EXPECT_EQ(call(stores, "get", Json{{"rid", other}, {"key", "a"}}), Json::array({1, true}));
}

TEST(StorePlugin, SharesTheNativeSidesInstanceOfTheSettingsFile) {
  TestApp t;
  App& app = *t.app;
  int64_t rid = load(app.stores, ".settings");
  call(app.stores, "set", Json{{"rid", rid}, {"key", "donationPopupCompleted"}, {"value", true}});

  // The native switch writes into the same instance: the page's unsaved
  // key survives its save, and the page sees the switch.
  Json on{{"isEnabled", true}};
  ASSERT_TRUE(commands::set_is_data_collection_enabled(
                  app, commands::Args("set_is_data_collection_enabled", on))
                  .ok());
  EXPECT_EQ(call(app.stores, "get", Json{{"rid", rid}, {"key", "is_data_collection_enabled"}}),
            Json::array({true, true}));
  Json saved = file_json(app.data_dir / ".settings");
  EXPECT_EQ(saved.value("donationPopupCompleted", false), true);
  EXPECT_EQ(saved.value("is_data_collection_enabled", false), true);

  // The page switches it off and saves; the native start-up read agrees.
  call(app.stores, "set", Json{{"rid", rid}, {"key", "is_data_collection_enabled"}, {"value", false}});
  call(app.stores, "save", Json{{"rid", rid}});
  auto flag = data_collection::load_settings(app);
  ASSERT_TRUE(flag.ok()) << flag.error_text();
  EXPECT_FALSE(*flag);
  EXPECT_EQ(file_json(app.data_dir / ".settings").value("is_data_collection_enabled", true), false);
}

TEST(StorePlugin, RefusesPathsOutsideTheDataFolderAndBadArguments) {
  TempDir dir;
  auto data = dir.path() / "data";
  SettingsStores stores(data);
  struct Case {
    std::string command;
    Json args;
  };
  const std::vector<Case> refused = {
      {"load", Json{{"path", "../outside.json"}}},
      {"load", Json{{"path", "a/../../outside.json"}}},
      {"load", Json{{"path", (dir.path() / "outside.json").string()}}},
      {"load", Json{{"path", ""}}},
      {"load", Json::object()},
      {"load", Json{{"path", 5}}},
      {"get", Json{{"rid", 999999}, {"key", "k"}}},
      {"get", Json{{"rid", "1"}, {"key", "k"}}},
      {"save", Json::object()},
  };
  for (const auto& c : refused) {
    auto answer = store_command(stores, c.command, c.args);
    EXPECT_FALSE(answer.ok()) << c.command << " " << c.args.dump();
  }
  int64_t rid = load(stores, "sub/other.json");
  EXPECT_FALSE(store_command(stores, "set", Json{{"rid", rid}, {"key", "k"}}).ok());  // no value
  EXPECT_FALSE(store_command(stores, "get", Json{{"rid", rid}}).ok());                 // no key
  call(stores, "set", Json{{"rid", rid}, {"key", "k"}, {"value", 1}});
  call(stores, "save", Json{{"rid", rid}});
  EXPECT_TRUE(std::filesystem::exists(data / "sub" / "other.json"));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename(), "data");  // nothing written beside the data folder
}

// Every file below `folder`, links not followed, as paths relative to it.
std::set<std::string> files_below(const std::filesystem::path& folder) {
  std::set<std::string> files;
  for (auto it = std::filesystem::recursive_directory_iterator(folder);
       it != std::filesystem::recursive_directory_iterator(); ++it)
    if (it->symlink_status().type() == std::filesystem::file_type::regular)
      files.insert(std::filesystem::relative(it->path(), folder).string());
  return files;
}

TEST(StorePlugin, PathsAreCheckedAsTheFileSystemFollowsThem) {
  namespace fs = std::filesystem;
  TempDir dir;
  auto data = dir.path() / "data";
  auto outside = dir.path() / "outside";
  fs::create_directories(data / "sub");
  fs::create_directories(outside);
  std::ofstream(outside / "victim.json") << "{}";
  fs::create_directory_symlink(outside, data / "symdir");
  fs::create_directory_symlink("../outside", data / "relative_symdir");
  fs::create_symlink(outside / "victim.json", data / "link.json");
  fs::create_symlink(outside / "missing.json", data / "dangling.json");
  fs::create_directory_symlink(dir.path() / "nowhere", data / "broken");
  fs::create_directory_symlink(data / "sub", data / "inlink");
  struct Case {
    std::string path;
    std::string lands_in;  // relative to the data folder; empty: refused
  };
  const std::vector<Case> cases = {
      {"symdir/escape.json", ""},
      {"relative_symdir/escape.json", ""},
      {"link.json", ""},
      {"symdir/../data/x.json", ""},
      {"broken/x.json", ""},
      {".", ""},
      {"./", ""},
      {"sub", ""},
      {"sub/", ""},
      {"sub/.", ""},
      {"inlink", ""},
      {"plain.json", "plain.json"},
      {"./dot.json", "dot.json"},
      {"new/deeper.json", "new/deeper.json"},
      {"inlink/x.json", "sub/x.json"},
      // Where it leads cannot be checked.
      {"dangling.json", ""},
  };
  SettingsStores stores(data);
  std::set<std::string> expected_files;
  for (const auto& c : cases) {
    auto rid = store_command(stores, "load", Json{{"path", c.path}});
    if (c.lands_in.empty()) {
      EXPECT_FALSE(rid.ok()) << c.path;
      continue;
    }
    ASSERT_TRUE(rid.ok()) << c.path << ": " << rid.error_text();
    call(stores, "set", Json{{"rid", *rid}, {"key", "k"}, {"value", c.path}});
    call(stores, "save", Json{{"rid", *rid}});
    EXPECT_EQ(file_json(data / c.lands_in).value("k", ""), c.path) << c.path;
    expected_files.insert(c.lands_in);
  }
  // Nothing written outside, no stray temporary file inside.
  EXPECT_EQ(files_below(outside), std::set<std::string>{"victim.json"});
  EXPECT_EQ(file_json(outside / "victim.json"), Json::object());
  EXPECT_EQ(files_below(data), expected_files);
}

}  // namespace
}  // namespace tamolu::shell::plugins
