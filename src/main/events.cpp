#include "app/app.h"
#include "main/background.h"
#include "main/program.h"

namespace tamolu::program {

shell::RunAction on_run_event(shell::Application& shell,
                              const std::variant<shell::Ready, shell::ExitRequested>& event) {
  if (std::holds_alternative<shell::Ready>(event)) {
    start_ready_threads(shell.app());
    return shell::RunAction::kContinue;
  }
  // The program lives in the tray: no exit request ends it, whatever its
  // code; only the tray's Quit does.
  return shell::RunAction::kPreventExit;
}

bool on_window_event(shell::Application& shell, GtkWindow* window, shell::WindowEvent event) {
  if (event != shell::WindowEvent::kCloseRequested) return false;
  gtk_widget_hide(GTK_WIDGET(window));
  return true;  // the close is refused; the page keeps its state
}

void on_tray_menu_event(shell::Application& shell, const std::string& id) {
  if (id == "quit") shell.exit_now(0);
  if (id == "toggle") {
    (void)shell.emit("updateData", nullptr);
    shell.show_and_focus();
  }
}

}  // namespace tamolu::program
