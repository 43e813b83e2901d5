#include <system_error>
#include <thread>

#include "app/app.h"
#include "app/run_guarded.h"
#include "main/background.h"
#include "main/program.h"
#include "main/startup.h"
#include "shell/instance_socket.h"

namespace tamolu::program {

shell::Builder& register_setup_hook(shell::Builder& builder, SetupInput input) {
  auto captured = std::make_shared<SetupInput>(std::move(input));
  return builder.setup([captured](shell::Application& shell) { return setup_app(shell, *captured); });
}

Status setup_app(shell::Application& shell, SetupInput& input) {
  App& app = shell.app();
  TRY(shell.create_main_window());

  // Connections that arrived while the program was starting wait in the
  // socket's backlog and are answered now.
  if (input.instance_fd >= 0) {
    int fd = input.instance_fd;
    try {
      std::thread([&app, &shell, fd] {
        run_guarded(app, [&] {
          shell::serve_instance(fd, [&](shell::InstanceRequest request) {
            if (request == shell::InstanceRequest::kQuit)
              shell.post([&shell] { on_tray_menu_event(shell, "quit"); });
            else
              shell.show_main_window();
          });
        });
      }).detach();
    } catch (const std::system_error& e) {
      panic(std::string("failed to spawn thread: ") + e.what());
    }
  }

  TRY(shell.tray().set_menu({{"toggle", "Open Dashboard"}, {"", ""}, {"quit", "Quit"}},
                            [&shell](const std::string& id) { on_tray_menu_event(shell, id); }));

  TRY(input.data_dir);
  TRY(setup_database(app, input.migrations));
  install_panic_hook(app);
  start_vendor_threads(app);
  input.migrations.clear();
  input.migrations.shrink_to_fit();
  return {};
}

}  // namespace tamolu::program
