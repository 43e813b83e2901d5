// The access check on the page's plugin commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "shell/access.h"
#include "shell/plugins.h"
#include "shell/plugins/install.h"

namespace tamolu::shell {
namespace {

// The granted commands, by plugin, as the page's permissions give them.
const std::map<std::string, std::vector<std::string>> kGranted{
    {"app", {"name", "shell_version", "version"}},
    {"autostart", {"disable", "enable", "is_enabled"}},
    {"dialog", {"ask", "confirm", "message", "open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
      "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
      "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
      "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
    {"notification",
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
      "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
      "register_action_types", "register_listener", "remove_active", "request_permission",
      "show"}},
    {"os", {"arch", "exe_extension", "family", "locale", "os_type", "platform", "version"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"process", {"exit", "restart"}},
    {"resources", {"close"}},
    {"shell", {"open"}},
    {"store", {"delete", "get", "load", "save", "set"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
      "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"window",
     {"available_monitors", "current_monitor", "cursor_position", "get_all_windows", "hide",
      "inner_position", "inner_size", "internal_toggle_maximize", "is_closable", "is_decorated",
      "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
      "is_minimized", "is_resizable", "is_visible", "minimize", "monitor_from_point",
      "outer_position", "outer_size", "primary_monitor", "scale_factor", "start_dragging",
      "theme", "title"}},
};

std::vector<std::string> sorted(std::span<const std::string_view> keys) {
  std::vector<std::string> out(keys.begin(), keys.end());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ShellAccessTest, TheAllowedListIsExactlyTheGrantedKeys) {
  std::vector<std::string> expected;
  for (const auto& [plugin, commands] : kGranted)
    for (const auto& command : commands) expected.push_back("plugin:" + plugin + "|" + command);
  std::sort(expected.begin(), expected.end());
  auto keys = sorted(allowed_plugin_commands());
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << "a key is listed twice";
}

// Every admitted key reaches a body, or is one of the keys this build
// answers "not available" for, never both and never neither.
TEST(ShellAccessTest, EveryAdmittedKeyHasABodyOrIsListedUnavailable) {
  install_core_commands();
  install_os_plugin();
  plugins::install_notification_plugin();
  plugins::install_dialog_plugin();
  plugins::install_process_plugin();
  plugins::install_updater_plugin();
  plugins::install_opener_plugin();
  plugins::install_store_plugin();
  plugins::install_autostart_plugin();
  for (auto key : allowed_plugin_commands()) {
    bool body = has_plugin_command(key);
    bool unavailable = is_unavailable_plugin_command(key);
    EXPECT_TRUE(body != unavailable) << key << (body ? " has a body and is listed unavailable"
                                                     : " has no body and is not listed unavailable");
  }
  EXPECT_FALSE(is_unavailable_plugin_command("plugin:menus|new")) << "groups match whole names";
  EXPECT_EQ(unavailable_text("plugin:tray|set_title"),
            "Command plugin:tray|set_title is not available in this build");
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
