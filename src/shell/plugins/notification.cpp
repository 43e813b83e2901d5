// "plugin:notification|...": desktop notifications through libnotify. A
// desktop grants notifications to every program, so the permission calls
// answer "granted"; showing one is a D-Bus call that may wait on the
// notification server, so it runs off the main thread.
#include <libnotify/notify.h>

#include <mutex>

#include "base/config.h"
#include "shell/application.h"
#include "shell/plugins.h"
#include "shell/plugins/args.h"
#include "shell/plugins/background.h"
#include "shell/plugins/install.h"

namespace tamolu::shell::plugins {

namespace {

std::string text_of(const Json& options, const char* key) {
  const Json* v = member(options, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

Result<Json> show_notification(const std::string& title, const std::string& body) {
  static std::mutex mutex;  // libnotify's global state is not thread-safe
  std::lock_guard<std::mutex> lock(mutex);
  if (!notify_is_initted() && !notify_init(config::kProductName))
    return make_error("the notification service is not available");
  NotifyNotification* n =
      notify_notification_new(title.c_str(), body.empty() ? nullptr : body.c_str(), nullptr);
  notify_notification_set_app_name(n, config::kProductName);
  notify_notification_set_hint(n, "desktop-entry", g_variant_new_string(config::kIdentifier));
  GError* error = nullptr;
  gboolean shown = notify_notification_show(n, &error);
  g_object_unref(n);
  if (!shown) {
    std::string text = std::string("failed to show the notification: ") +
                       (error ? error->message : "unknown error");
    if (error) g_error_free(error);
    return make_error(text);
  }
  return Json(nullptr);
}

}  // namespace

void install_notification_plugin() {
  register_plugin_command("plugin:notification|is_permission_granted",
                          [](Application&, const Json&, commands::Reply reply) { reply(Json(true)); });
  for (const char* key : {"plugin:notification|request_permission", "plugin:notification|permission_state"})
    register_plugin_command(key, [](Application&, const Json&, commands::Reply reply) {
      reply(Json("granted"));
    });
  auto notify = [](Application& shell, const Json& args, commands::Reply reply) {
    const Json* options = member(args, "options");
    if (!options || !options->is_object()) {
      reply(invalid_arg("notify", "options", "expected an object with a title"));
      return;
    }
    std::string title = text_of(*options, "title");
    std::string body = text_of(*options, "body");
    if (title.empty()) {
      reply(invalid_arg("notify", "options", "the notification needs a title"));
      return;
    }
    answer_in_background(shell.app(), std::move(reply),
                         [title, body] { return show_notification(title, body); });
  };
  register_plugin_command("plugin:notification|notify", notify);
  register_plugin_command("plugin:notification|show", notify);
}

}  // namespace tamolu::shell::plugins
