#include "shell/plugins.h"

#include <sys/utsname.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <map>
#include <mutex>

#include "base/config.h"
#include "shell/application.h"
#include "shell/plugins/install.h"

namespace tamolu::shell {

using commands::Json;
using commands::Reply;

namespace {

std::map<std::string, PluginHandler, std::less<>>& table() {
  static std::map<std::string, PluginHandler, std::less<>> handlers;
  return handlers;
}

// Granted to the page, but the page does not use them and this build has no
// body for them: they answer plainly instead of failing in a way the page
// cannot tell from a real error. The menu and tray groups whole (the program
// makes and keeps its own tray icon and menu), and single keys of others.
constexpr std::array<std::string_view, 2> kUnavailableGroups{"plugin:menu|", "plugin:tray|"};
constexpr std::array<std::string_view, 17> kUnavailableKeys{
    // notifications: channels, pending and active ones, actions, listeners
    "plugin:notification|batch",
    "plugin:notification|cancel",
    "plugin:notification|check_permissions",
    "plugin:notification|create_channel",
    "plugin:notification|delete_channel",
    "plugin:notification|get_active",
    "plugin:notification|get_pending",
    "plugin:notification|list_channels",
    "plugin:notification|register_action_types",
    "plugin:notification|register_listener",
    "plugin:notification|remove_active",
    // the window: monitors, the pointer, the list of windows
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|monitor_from_point",
    "plugin:window|primary_monitor",
};

// A body that answers at once from a value computed on the main thread.
PluginHandler answer(std::function<Json(Application&, const Json&)> body) {
  return [body = std::move(body)](Application& shell, const Json& args, Reply reply) {
    reply(body(shell, args));
  };
}

std::string os_version() {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("VERSION_ID=")) continue;
    std::string value = line.substr(11);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    return value;
  }
  utsname u{};
  if (::uname(&u) == 0) return u.release;
  return "unknown";
}

std::string machine() {
  utsname u{};
  if (::uname(&u) != 0) return "unknown";
  std::string m = u.machine;
  if (m == "amd64") return "x86_64";
  if (m == "arm64") return "aarch64";
  return m;
}

// "en_US.UTF-8" -> "en-US"; null for the C locale.
Json locale() {
  const gchar* const* names = g_get_language_names();
  for (; names && *names; ++names) {
    std::string name = *names;
    if (name == "C" || name == "POSIX") continue;
    auto cut = name.find_first_of(".@");
    if (cut != std::string::npos) name = name.substr(0, cut);
    for (char& c : name)
      if (c == '_') c = '-';
    return name;
  }
  return nullptr;
}

std::string shell_version() {
  return std::to_string(webkit_get_major_version()) + "." +
         std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

Json size_of(GtkWindow* window, bool outer) {
  int w = 0, h = 0;
  if (outer) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    GdkRectangle r{};
    if (gdk) gdk_window_get_frame_extents(gdk, &r);
    w = r.width;
    h = r.height;
  } else {
    gtk_window_get_size(window, &w, &h);
  }
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  return Json{{"width", w * scale}, {"height", h * scale}};
}

Json position_of(GtkWindow* window) {
  int x = 0, y = 0;
  gtk_window_get_position(window, &x, &y);
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  return Json{{"x", x * scale}, {"y", y * scale}};
}

}  // namespace

void register_plugin_command(const std::string& key, PluginHandler handler) {
  table()[key] = std::move(handler);
}

std::string unavailable_text(std::string_view key) {
  return "Command " + std::string(key) + " is not available in this build";
}

bool is_unavailable_plugin_command(std::string_view key) {
  for (auto group : kUnavailableGroups)
    if (key.starts_with(group)) return true;
  return std::find(kUnavailableKeys.begin(), kUnavailableKeys.end(), key) != kUnavailableKeys.end();
}

bool has_plugin_command(std::string_view key) { return table().find(key) != table().end(); }

void run_plugin_command(Application& shell, const std::string& key, const Json& args,
                        Reply reply) {
  auto it = table().find(key);
  if (it == table().end() || is_unavailable_plugin_command(key)) {
    reply(make_error(unavailable_text(key)));
    return;
  }
  it->second(shell, args, std::move(reply));
}

void install_core_commands() {
  // app
  register_plugin_command("plugin:app|name", answer([](Application&, const Json&) {
                            return Json(config::kProductName);
                          }));
  register_plugin_command("plugin:app|version", answer([](Application&, const Json&) {
                            return Json(config::kVersion);
                          }));
  register_plugin_command("plugin:app|shell_version", answer([](Application&, const Json&) {
                            return Json(shell_version());
                          }));

  // event: the page keeps its handlers by id; native events go to every
  // listener of the name, so the native side only hands out the ids.
  static std::atomic<int64_t> next_listener{1};
  register_plugin_command("plugin:event|listen", [](Application&, const Json& args, Reply reply) {
    if (!args.is_object() || !args.contains("event") || !args["event"].is_string()) {
      reply(make_error("invalid args `event` for command `listen`: expected a string"));
      return;
    }
    reply(Json(next_listener.fetch_add(1)));
  });
  register_plugin_command("plugin:event|unlisten", answer([](Application&, const Json&) {
                            return Json(nullptr);
                          }));
  auto emit = [](Application& shell, const Json& args, Reply reply) {
    if (!args.is_object() || !args.contains("event") || !args["event"].is_string()) {
      reply(make_error("invalid args `event` for command `emit`: expected a string"));
      return;
    }
    Json payload = args.contains("payload") ? args["payload"] : Json(nullptr);
    Status s = shell.emit(args["event"].get<std::string>(), payload);
    if (!s) {
      reply(s.error());
      return;
    }
    reply(Json(nullptr));
  };
  register_plugin_command("plugin:event|emit", emit);
  register_plugin_command("plugin:event|emit_to", emit);

  // window: the one window "main".
  auto act = [](void (Application::*method)()) {
    return answer([method](Application& shell, const Json&) {
      (shell.*method)();
      return Json(nullptr);
    });
  };
  register_plugin_command("plugin:window|hide", act(&Application::hide_window));
  register_plugin_command("plugin:window|minimize", act(&Application::minimize_window));
  register_plugin_command("plugin:window|internal_toggle_maximize",
                          act(&Application::toggle_maximize));
  register_plugin_command("plugin:window|start_dragging", act(&Application::start_dragging));
  auto flag = [](std::function<bool(Application&)> read) {
    return answer([read = std::move(read)](Application& shell, const Json&) {
      return Json(read(shell));
    });
  };
  register_plugin_command("plugin:window|is_visible", flag([](Application& s) { return s.is_visible(); }));
  register_plugin_command("plugin:window|is_maximized", flag([](Application& s) { return s.is_maximized(); }));
  register_plugin_command("plugin:window|is_minimized", flag([](Application& s) { return s.is_minimized(); }));
  register_plugin_command("plugin:window|is_fullscreen", flag([](Application& s) { return s.is_fullscreen(); }));
  register_plugin_command("plugin:window|is_focused", flag([](Application& s) { return s.is_focused(); }));
  register_plugin_command("plugin:window|is_decorated", flag([](Application&) { return false; }));
  for (const char* key : {"plugin:window|is_resizable", "plugin:window|is_closable",
                          "plugin:window|is_maximizable", "plugin:window|is_minimizable"})
    register_plugin_command(key, flag([](Application&) { return true; }));
  register_plugin_command("plugin:window|title", answer([](Application& s, const Json&) {
                            const char* t = gtk_window_get_title(s.main_window());
                            return Json(t ? t : "");
                          }));
  register_plugin_command("plugin:window|scale_factor", answer([](Application& s, const Json&) {
                            return Json(static_cast<double>(
                                gtk_widget_get_scale_factor(GTK_WIDGET(s.main_window()))));
                          }));
  register_plugin_command("plugin:window|inner_size", answer([](Application& s, const Json&) {
                            return size_of(s.main_window(), false);
                          }));
  register_plugin_command("plugin:window|outer_size", answer([](Application& s, const Json&) {
                            return size_of(s.main_window(), true);
                          }));
  for (const char* key : {"plugin:window|inner_position", "plugin:window|outer_position"})
    register_plugin_command(key, answer([](Application& s, const Json&) {
                              return position_of(s.main_window());
                            }));
  register_plugin_command("plugin:window|theme", answer([](Application&, const Json&) {
                            gboolean dark = FALSE;
                            g_object_get(gtk_settings_get_default(),
                                         "gtk-application-prefer-dark-theme", &dark, nullptr);
                            return Json(dark ? "dark" : "light");
                          }));

  plugins::install_path_commands();
  plugins::install_resource_commands();
}

void install_os_plugin() {
  // The facts are read once, at start.
  static const Json facts = Json{{"platform", "linux"},     {"os_type", "linux"},
                                 {"family", "unix"},        {"arch", machine()},
                                 {"exe_extension", ""},     {"version", os_version()},
                                 {"locale", locale()}};
  for (const auto& [name, value] : facts.items()) {
    Json v = value;
    register_plugin_command("plugin:os|" + name,
                            answer([v](Application&, const Json&) { return v; }));
  }
}

void install_process_plugin() {
  // An exit asked for by the page is a run event like any other exit
  // request: the program decides whether it ends.
  register_plugin_command("plugin:process|exit", [](Application& shell, const Json& args,
                                                    Reply reply) {
    std::optional<int> code;
    if (args.is_object() && args.contains("code") && args["code"].is_number_integer()) {
      auto c = args["code"].get<int64_t>();
      if (c >= INT32_MIN && c <= INT32_MAX) code = static_cast<int>(c);
    }
    reply(Json(nullptr));
    shell.request_exit(code);
  });
}

}  // namespace tamolu::shell
