#include "shell/automation.h"

#include "base/config.h"
#include "shell/application.h"
#include "shell/plugins/semver.h"

namespace tamolu::shell {

namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self) {
  return static_cast<Application*>(self)->main_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, config::kProductName);
  // The driver reports the program's own version; kVersion is always a
  // plain MAJOR.MINOR.PATCH, so the parse cannot fail in practice.
  if (auto version = plugins::parse_semver(config::kVersion)) {
    webkit_application_info_set_version(info, static_cast<guint64>(version->major),
                                        static_cast<guint64>(version->minor),
                                        static_cast<guint64>(version->patch));
  }
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
}

}  // namespace

void allow_automation(WebKitWebContext* context, Application& shell) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &shell);
}

}  // namespace tamolu::shell
