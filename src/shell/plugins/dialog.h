// File and message dialogs. The page's "plugin:dialog|..." calls and the
// commands' Shell::pick_save_path / pick_open_path share one file-dialog
// path (GtkFileChooserNative), always shown on the main thread.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/shell.h"
#include "commands/router.h"

namespace tamolu::shell::plugins {

struct FileDialogRequest {
  enum class Kind { kOpenFile, kOpenFolder, kSave };
  Kind kind = Kind::kOpenFile;
  bool multiple = false;
  std::string title;
  std::string default_path;  // a file name, a folder, or a path to a file
  std::vector<FileFilter> filters;
};

// The page's options of open {options} and save {options}: title,
// defaultPath, filters [{name, extensions}], multiple, directory.
Result<FileDialogRequest> file_dialog_request(bool save, const commands::Json& args);

// Main thread. Shows the dialog and returns at once; `done` gets the chosen
// paths, none when the user cancelled.
void show_file_dialog(GtkWindow* parent, const FileDialogRequest& request,
                      std::function<void(std::vector<std::string>)> done);

// Main thread: shows the dialog and waits for the answer in a nested loop.
std::optional<std::string> run_file_dialog(GtkWindow* parent, const FileDialogRequest& request);

}  // namespace tamolu::shell::plugins
