// The event loop and the way out of it: the setup hook runs first on the
// loop, then the run-event handler hears Ready; exit requests go through the
// same handler. Main thread only.
#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "shell/application.h"
#include "shell/main_thread.h"
#include "shell/start_failure.h"

// Last: Xlib defines names such as Status as macros, undone right after.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#undef Status

namespace tamolu::shell {

namespace {

Application* running = nullptr;
// Set once the setup has failed: an end asked for while its reason is on
// screen is still the end of a failed start.
bool setup_failed = false;

// A logout or shutdown asks with a signal, or takes the display away; both
// are ordinary ends, and what the program holds is saved first.
void end_on_signals(Application* app) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    g_unix_signal_add(
        signal,
        [](gpointer data) -> gboolean {
          static_cast<Application*>(data)->exit_now(setup_failed ? 1 : 0);
        },
        app);
  }
}

// Xlib calls this once the connection to the X server is gone, and ends the
// process when it returns; GTK's own handler ends it at once. Nothing that
// needs the display (the tray icon) is touched any more.
int on_display_lost(Display*) {
  std::fprintf(stderr, "The connection to the display was lost; Tamolu ends\n");
  if (running) running->run_exit_hook();
  std::fflush(stderr);
  ::_exit(1);
}

}  // namespace

void Application::run(RunEventHandler handler) {
  run_handler_ = std::move(handler);
  running = this;
  end_on_signals(this);
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) XSetIOErrorHandler(on_display_lost);
  // Ahead of everything else the loop has to deliver (a WebDriver session
  // asking for the main view, a queued instance signal): those find the
  // window and the database in place.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<Application*>(data);
        Status status;
        try {
          if (self->setup_) status = self->setup_(*self);
        } catch (const std::exception& e) {
          status = make_error(e.what());
        }
        if (!status) {
          // A start that cannot set up is a plain failure with its reason,
          // not a crash: no core dump, exit status 1. Standard error keeps
          // its fixed text, which logs and scripts look for.
          std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n",
                       status.error_text().c_str());
          std::fflush(stderr);
          setup_failed = true;
          show_start_failure(status.error_text());
          self->exit_now(1);
        }
        if (self->run_handler_) self->run_handler_(*self, Ready{});
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  gtk_main();
  exit_now(0);
}

bool Application::request_exit(std::optional<int> code) {
  if (run_handler_ && run_handler_(*this, ExitRequested{code}) == RunAction::kPreventExit)
    return false;
  exit_now(code.value_or(0));
}

void Application::post(std::function<void()> fn) { on_main(main_thread_, std::move(fn)); }

void Application::exit_now(int code) {
  run_exit_hook();
  if (tray_) tray_->remove();
  std::fflush(stdout);
  std::fflush(stderr);
  // The other threads are not asked to stop: they end with the process,
  // and the database needs nothing at this point.
  ::_exit(code);
}

}  // namespace tamolu::shell
