// The program's side of the shell: the setup hook, the run, window and tray
// event handlers, and the panic hook. All handlers run on the main thread.
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "db/migrations.h"
#include "shell/application.h"

namespace tamolu::program {

struct SetupInput {
  std::vector<db::Migration> migrations;  // released at the end of setup
  int instance_fd = -1;                   // the listening instance socket
  Status data_dir;                        // the data folder lookup's outcome
};

// Installs setup_app, with `input` captured, as the builder's setup hook.
shell::Builder& register_setup_hook(shell::Builder& builder, SetupInput input);

// Window "main", instance server, tray menu, database, panic hook, vendor
// threads, in this order; the first failing step's error ends the setup.
Status setup_app(shell::Application& shell, SetupInput& input);

shell::RunAction on_run_event(shell::Application& shell,
                              const std::variant<shell::Ready, shell::ExitRequested>& event);
bool on_window_event(shell::Application& shell, GtkWindow* window, shell::WindowEvent event);
void on_tray_menu_event(shell::Application& shell, const std::string& id);

// Records every later panic in the crash records, also one that would end
// the process (std::terminate).
void install_panic_hook(App& app);

}  // namespace tamolu::program
