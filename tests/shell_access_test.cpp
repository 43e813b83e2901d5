// The access check on the page's plugin commands.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "shell/access.h"

namespace tamolu::shell {
namespace {

TEST(ShellAccessTest, TheAllowedListHoldsOneHundredNineteenKeys) {
  auto keys = allowed_plugin_commands();
  EXPECT_EQ(keys.size(), 119u);
  std::set<std::string_view> unique(keys.begin(), keys.end());
  EXPECT_EQ(unique.size(), keys.size());
  std::map<std::string, int> per_plugin;
  for (auto key : keys) {
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    auto bar = key.find('|');
    ASSERT_NE(bar, std::string_view::npos) << key;
    ++per_plugin[std::string(key.substr(7, bar - 7))];
  }
  const std::map<std::string, int> expected{
      {"app", 3},   {"autostart", 3}, {"dialog", 5}, {"event", 4},     {"menu", 22},
      {"notification", 16}, {"os", 7}, {"path", 8},  {"process", 2},   {"resources", 1},
      {"shell", 1}, {"store", 5},     {"tray", 11},  {"updater", 4},   {"window", 27},
  };
  EXPECT_EQ(per_plugin, expected);
}

TEST(ShellAccessTest, AdmissionByKeyWindowAndOrigin) {
  const struct {
    const char* key;
    const char* window;
    bool local;
    bool admitted;
  } cases[] = {
      {"plugin:window|hide", "main", true, true},
      {"plugin:window|minimize", "main", true, true},
      {"plugin:window|start_dragging", "main", true, true},
      {"plugin:window|internal_toggle_maximize", "main", true, true},
      {"plugin:window|is_visible", "main", true, true},
      {"plugin:window|show", "main", true, false},
      {"plugin:window|set_focus", "main", true, false},
      {"plugin:window|close", "main", true, false},
      {"plugin:store|get", "main", true, true},
      {"plugin:store|has", "main", true, false},
      {"plugin:store|entries", "main", true, false},
      {"plugin:http|fetch", "main", true, false},
      {"plugin:http|fetch_send", "main", true, false},
      {"plugin:os|platform", "main", true, true},
      {"plugin:autostart|enable", "main", true, true},
      {"plugin:process|restart", "main", true, true},
      {"plugin:event|listen", "main", true, true},
      // Exact keys only: no case folding, no prefixes.
      {"plugin:Window|hide", "main", true, false},
      {"plugin:window|hid", "main", true, false},
      {"plugin:window|hide ", "main", true, false},
      {"plugin:window", "main", true, false},
      // Only the window labelled exactly "main".
      {"plugin:window|hide", "Main", true, false},
      {"plugin:window|hide", "main2", true, false},
      {"plugin:window|hide", "", true, false},
      // Only the program's own pages.
      {"plugin:window|hide", "main", false, false},
      {"plugin:store|get", "main", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plugin_command_allowed(c.key, c.window, c.local), c.admitted)
        << c.key << " from " << c.window << (c.local ? " (local)" : " (remote)");
}

TEST(ShellAccessTest, RefusalTextNamesTheFullKey) {
  EXPECT_EQ(refusal_text("plugin:window|show"), "Command plugin:window|show not allowed by ACL");
  EXPECT_EQ(refusal_text("plugin:store|has"), "Command plugin:store|has not allowed by ACL");
}

TEST(ShellAccessTest, ProgramCommandsAreNotPluginCommands) {
  EXPECT_TRUE(is_plugin_command("plugin:window|hide"));
  EXPECT_FALSE(is_plugin_command("select_keywords"));
  EXPECT_FALSE(is_plugin_command("Plugin:window|hide"));
}

}  // namespace
}  // namespace tamolu::shell
