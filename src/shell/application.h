// The desktop shell: a GTK 3 window with a WebKitGTK web view showing the
// embedded front end at tamolu://localhost/, the command and event bridge,
// the tray icon, dialogs and the opener.
//
// Thread safety: the Shell interface (emit, show_main_window, pick_*_path,
// open_url) may be called from any thread; everything else runs on the main
// thread, inside the event loop.
//
// One class, its parts in one file each: builder.cpp (building the shell),
// run_loop.cpp (the event loop, the setup hook, exits), window.cpp (the main
// window), bridge.cpp (calls from the page, events to it), desktop_calls.cpp
// (dialogs and the opener); scheme.h and automation.h are the scheme handler
// and WebDriver automation it installs.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "base/shell.h"
#include "commands/router.h"
#include "shell/tray.h"

namespace tamolu::shell {

class Application;

struct ExitRequested {
  std::optional<int> code;
};
struct Ready {};

enum class RunAction { kContinue, kPreventExit };
using RunEventHandler =
    std::function<RunAction(Application&, const std::variant<Ready, ExitRequested>&)>;

enum class WindowEvent { kCloseRequested };
// Answers true to refuse the window's default handling (a close).
using WindowEventHandler = std::function<bool(Application&, GtkWindow*, WindowEvent)>;

using CommandHandler =
    std::function<bool(App&, const std::string& name, commands::Json args, commands::Reply)>;
using SetupHook = std::function<Status(Application&)>;

// One plugin: its name and what it adds to the plugin table when the
// application is built.
struct Plugin {
  std::string name;
  std::function<void()> install;
};

struct ShellOptions {
  // Lets WebKitWebDriver drive the main view (the --automation argument).
  bool automation = false;
};

class Builder {
 public:
  Builder& plugin(Plugin plugin);
  Builder& invoke_handler(CommandHandler handler);
  Builder& manage(App& app);
  Builder& setup(SetupHook hook);  // a hook set earlier is replaced
  Builder& on_window_event(WindowEventHandler handler);

  // Creates the shell and its tray icon from the compiled-in configuration.
  Result<std::unique_ptr<Application>> build(const ShellOptions& options);

 private:
  std::vector<Plugin> plugins_;
  CommandHandler command_handler_;
  App* app_ = nullptr;
  SetupHook setup_;
  WindowEventHandler window_handler_;
};

class Application : public Shell {
 public:
  ~Application() override;

  App& app() { return *app_; }
  Tray& tray() { return *tray_; }

  // Runs the event loop; never returns. Once the loop is ready the setup
  // hook runs, then `handler` receives Ready; a failing setup ends the
  // program with "Failed to setup app: error encountered during setup hook: "
  // and the error on standard error and exit status 1.
  [[noreturn]] void run(RunEventHandler handler);

  // Main thread. The window labelled "main" on the front end's root page.
  Status create_main_window();
  GtkWindow* main_window() const { return window_; }
  WebKitWebView* main_view() const { return view_; }
  void show_and_focus();
  void hide_window();
  void minimize_window();
  void toggle_maximize();
  void start_dragging();
  bool is_visible() const;
  bool is_maximized() const { return state_ & GDK_WINDOW_STATE_MAXIMIZED; }
  bool is_minimized() const { return state_ & GDK_WINDOW_STATE_ICONIFIED; }
  bool is_fullscreen() const { return state_ & GDK_WINDOW_STATE_FULLSCREEN; }
  bool is_focused() const { return focused_; }

  // Asks the run-event handler whether the program may exit; exits with
  // the code when it may. Answers false when the exit was refused.
  bool request_exit(std::optional<int> code);
  // Runs the exit hook, removes the tray icon and ends the process. Every
  // ordinary end comes here: the tray's Quit, a quit from another start,
  // SIGTERM, SIGHUP and SIGINT (code 0), and the display lost (code 1).
  [[noreturn]] void exit_now(int code);
  // What must be done before the process ends (storing the open span); it
  // must end within a short bound of its own. Main thread.
  void on_exit(std::function<void()> hook) { exit_hook_ = std::move(hook); }
  // Runs the exit hook, once: a signal or a lost display while it runs ends
  // the process without starting it again.
  void run_exit_hook() {
    if (auto hook = std::exchange(exit_hook_, nullptr)) hook();
  }
  // Any thread: runs `fn` on the main thread, queued when called elsewhere.
  void post(std::function<void()> fn);

  // Shell, from any thread.
  Status emit(const std::string& event, const nlohmann::ordered_json& payload) override;
  void show_main_window() override;
  std::optional<std::string> pick_save_path(const std::string& default_name,
                                            const std::vector<FileFilter>& filters) override;
  std::optional<std::string> pick_open_path(const std::vector<FileFilter>& filters) override;
  Status open_url(const std::string& url) override;

 private:
  friend class Builder;
  struct WindowSignals;  // window.cpp
  Application() = default;

  // The bridge (bridge.cpp). Main thread.
  Status install_bridge();
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self);
  void handle_message(JSCValue* value, WebKitScriptMessageReply* reply);
  bool page_is_local() const;
  std::optional<std::string> run_file_dialog(GtkFileChooserAction action,
                                             const std::string& default_name,
                                             const std::vector<FileFilter>& filters);

  App* app_ = nullptr;
  ShellOptions options_;
  CommandHandler command_handler_;
  SetupHook setup_;
  WindowEventHandler window_handler_;
  RunEventHandler run_handler_;
  std::function<void()> exit_hook_;
  std::unique_ptr<Tray> tray_;
  std::thread::id main_thread_;

  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GdkWindowState state_ = GdkWindowState(0);
  bool focused_ = false;
  // The last button press on the page, for start_dragging.
  int press_button_ = 0;
  int press_x_ = 0, press_y_ = 0;
  guint32 press_time_ = 0;
};

}  // namespace tamolu::shell
