// What the core asks of the desktop (the Shell interface's file dialogs and
// the opener). Any thread: a call from another thread waits while the main
// thread does the work.
#include "shell/application.h"
#include "shell/main_thread.h"
#include "shell/plugins/dialog.h"
#include "shell/software_gl.h"

namespace tamolu::shell {

std::optional<std::string> Application::run_file_dialog(GtkFileChooserAction action,
                                                        const std::string& default_name,
                                                        const std::vector<FileFilter>& filters) {
  // The same dialog as the page's "plugin:dialog|save" and "|open".
  plugins::FileDialogRequest request;
  request.kind = action == GTK_FILE_CHOOSER_ACTION_SAVE ? plugins::FileDialogRequest::Kind::kSave
                                                        : plugins::FileDialogRequest::Kind::kOpenFile;
  request.default_path = default_name;
  request.filters = filters;
  return plugins::run_file_dialog(window_, request);
}

std::optional<std::string> Application::pick_save_path(const std::string& default_name,
                                                       const std::vector<FileFilter>& filters) {
  return on_main_and_wait(main_thread_, [&] {
    return run_file_dialog(GTK_FILE_CHOOSER_ACTION_SAVE, default_name, filters);
  });
}

std::optional<std::string> Application::pick_open_path(const std::vector<FileFilter>& filters) {
  return on_main_and_wait(main_thread_,
                          [&] { return run_file_dialog(GTK_FILE_CHOOSER_ACTION_OPEN, "", filters); });
}

Status Application::open_url(const std::string& url) {
  auto launch = [url]() -> Status {
    GError* error = nullptr;
    if (launch_default_for_uri(url.c_str(), &error)) return {};
    std::string text = error ? error->message : "no handler for " + url;
    if (error) g_error_free(error);
    return make_error(text);
  };
  return on_main_and_wait(main_thread_, launch);
}

}  // namespace tamolu::shell
