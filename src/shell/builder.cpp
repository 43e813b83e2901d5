// Building the shell: the plugins and their commands, the tamolu:// scheme,
// automation when asked for, the bridge and the tray icon. Main thread only,
// before the event loop runs.
#include "base/config.h"
#include "shell/application.h"
#include "shell/automation.h"
#include "shell/plugins.h"
#include "shell/scheme.h"

namespace tamolu::shell {

namespace {

// WebKit's web process measures its own memory every 30 s by default, by
// reading all of /proc/self/smaps on its main thread. With software GL and a
// year of data that process maps thousands of areas, so each reading stops
// the page for a visible moment: a hitch twice a minute in a window watched
// all day.
// The measurement only serves to drop caches once the process passes about a
// gigabyte (WebKit kills nothing by default), and a page that slowly grows is
// still caught when it is taken every ten minutes.
constexpr double kMemoryCheckSeconds = 600;

WebKitWebContext* new_web_context() {
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryCheckSeconds);
  // Every other property as the default context has it: the same data and
  // cache folders, so what the page stored in them is found again.
  auto* context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  return context;
}

}  // namespace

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
  for (auto& plugin : plugins_)
    if (plugin.install) plugin.install();

  WebKitWebContext* context = new_web_context();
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
  if (context_) g_object_unref(context_);
}

}  // namespace tamolu::shell
