// Building the shell: the plugins and their commands, the tamolu:// scheme,
// automation when asked for, the bridge and the tray icon. Main thread only,
// before the event loop runs.
#include "base/config.h"
#include "shell/application.h"
#include "shell/automation.h"
#include "shell/plugins.h"
#include "shell/scheme.h"

namespace tamolu::shell {

Builder& Builder::plugin(Plugin plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}
Builder& Builder::invoke_handler(CommandHandler handler) {
  command_handler_ = std::move(handler);
  return *this;
}
Builder& Builder::manage(App& app) {
  app_ = &app;
  return *this;
}
Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}
Builder& Builder::on_window_event(WindowEventHandler handler) {
  window_handler_ = std::move(handler);
  return *this;
}

Result<std::unique_ptr<Application>> Builder::build(const ShellOptions& options) {
  if (!app_) return make_error("the shell has no application state to manage");
  std::unique_ptr<Application> shell(new Application());
  shell->app_ = app_;
  shell->options_ = options;
  shell->command_handler_ = std::move(command_handler_);
  shell->setup_ = std::move(setup_);
  shell->window_handler_ = std::move(window_handler_);
  shell->main_thread_ = std::this_thread::get_id();

  install_core_commands();
  for (auto& plugin : plugins_) {
    shell->plugin_names_.push_back(plugin.name);
    if (plugin.install) plugin.install();
  }

  WebKitWebContext* context = webkit_web_context_get_default();
  shell->context_ = context;
  register_scheme(context);
  if (options.automation) allow_automation(context, *shell);
  TRY(shell->install_bridge());

  auto tray = Tray::create(config::kTrayIconId);
  if (!tray) return tray.error();
  shell->tray_ = std::move(tray).value();
  return shell;
}

Application::~Application() {
  if (content_) g_object_unref(content_);
}

}  // namespace tamolu::shell
