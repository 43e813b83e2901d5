// Entry of the desktop program: single-instance probe, migration list,
// sensor threads, shared state, the shell with its plugins and handlers, and
// the event loop for the rest of the run.
//
// Usage: tamolu [--quit] [--automation]
//   A start while an instance runs brings that instance's window to the
//   front and ends. "--quit" asks the running instance to end, as the tray's
//   Quit does, and never starts one: it is the way to quit where no tray
//   icon can be shown. "--automation" lets WebDriver drive the window.
//
// Exit codes: 0 after a quit from the tray, after a second start that
// handed over to the running instance, and after a "--quit" that reached
// it; 1 when the start fails, before the event loop runs or in the setup,
// with the reason on standard error. A "--quit" with no instance running,
// and any start whose running instance does not answer within a few
// seconds (a frozen one), say so on standard error and end with 1. A start
// that fails says why on the desktop too (a dialog, or a notification
// where no display opens), since a start from the desktop's menu has no
// terminal; "--quit", a command for a terminal or a launcher's action, says
// it on standard error alone.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "base/broken_pipe.h"
#include "base/config.h"
#include "base/paths.h"
#include "commands/router.h"
#include "db/migrations.h"
#include "main/background.h"
#include "main/program.h"
#include "shell/application.h"
#include "shell/instance_socket.h"
#include "shell/plugins.h"
#include "shell/plugins/install.h"
#include "shell/software_gl.h"
#include "shell/start_failure.h"
#include "tracker/tracker.h"

namespace {

int fail(const std::string& text) {
  std::fprintf(stderr, "Error: %s\n", text.c_str());
  return 1;
}

bool has_argument(int argc, char** argv, const char* wanted) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], wanted) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tamolu;
  ignore_broken_pipes();
  // Before any thread runs: it sets the web view's environment.
  shell::paint_on_cpu_where_gl_is_software();

  // 1. Only one instance: a second start signals the first and ends. A
  // start that can neither become the instance nor reach one says why and
  // fails, rather than ending as if it had handed over.
  using ProbeKind = shell::InstanceProbe::Kind;
  const bool quit = has_argument(argc, argv, "--quit");
  auto refuse = [quit](const std::string& text) {
    int code = fail(text);
    if (!quit) shell::show_start_failure(text);
    return code;
  };
  auto socket_dir = shell::instance_socket_dir();
  if (!socket_dir) return refuse("cannot set up the instance socket: " + socket_dir.error_text());
  auto probe = shell::probe_instance(
      *socket_dir, quit ? shell::InstanceRequest::kQuit : shell::InstanceRequest::kShow);
  if (probe.kind == ProbeKind::kSignalled) return 0;
  if (probe.kind == ProbeKind::kUnresponsive || probe.kind == ProbeKind::kNoInstance)
    return refuse(probe.detail);
  if (probe.kind != ProbeKind::kFirst)
    return refuse("cannot set up the instance socket: " + probe.detail);

  // 2. The migration list.
  auto migrations = db::build_migration_list(db::embedded_migrations());
  if (!migrations) return refuse(migrations.error_text());

  // The shared state with its placeholders; the data folder is looked up
  // now and its failure reported by the setup, where the folder is needed.
  auto data_dir = app_data_dir();
  auto state = AppState::create();
  if (!state) return refuse(state.error_text());
  App app(data_dir ? *data_dir : std::filesystem::path());
  app.state = std::move(state).value();

  // 3. The power-event watcher and the window sampler, before the shell.
  program::start_sensor_threads(app);

  // 4-6. The shell.
  g_set_prgname("tamolu");
  g_set_application_name(config::kProductName);
  if (!gtk_init_check(&argc, &argv)) return refuse("cannot open the display");
  shell::ShellOptions options;
  options.automation = has_argument(argc, argv, "--automation");

  shell::Builder builder;
  builder.plugin({"notification", shell::plugins::install_notification_plugin})
      .plugin({"dialog", shell::plugins::install_dialog_plugin})
      .plugin({"process", shell::plugins::install_process_plugin})
      .plugin({"updater", shell::plugins::install_updater_plugin})
      .plugin({"os", shell::install_os_plugin})
      .invoke_handler(commands::dispatch_command)
      .manage(app);
  program::SetupInput input;
  input.migrations = std::move(migrations).value();
  input.instance_fd = probe.listen_fd;
  input.data_dir = data_dir ? Status() : Status(data_dir.error());
  program::register_setup_hook(builder, std::move(input))
      .on_window_event(program::on_window_event)
      .plugin({"http", nullptr})
      .plugin({"shell", shell::plugins::install_opener_plugin})
      .plugin({"store", shell::plugins::install_store_plugin})
      .plugin({"autostart", shell::plugins::install_autostart_plugin});

  auto application = builder.build(options);
  if (!application) return refuse(application.error_text());
  app.shell = application->get();
  // The span open at the end is stored, closed then, before the process
  // ends; a tracker that cannot store it quickly does not hold the exit.
  (*application)->on_exit([&app] { tracker::finish_tracking(app, std::chrono::seconds(2)); });

  // 7. The event loop, for the rest of the run.
  (*application)->run(program::on_run_event);
}
