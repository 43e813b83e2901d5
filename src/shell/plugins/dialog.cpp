#include "shell/plugins/dialog.h"

#include <filesystem>

#include "shell/application.h"
#include "shell/plugins.h"
#include "shell/plugins/args.h"
#include "shell/plugins/install.h"

namespace tamolu::shell::plugins {

namespace fs = std::filesystem;
using commands::Reply;

namespace {

std::string text_of(const Json& object, const char* key) {
  const Json* v = member(object, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

bool flag_of(const Json& object, const char* key) {
  const Json* v = member(object, key);
  return v && v->is_boolean() && v->get<bool>();
}

struct PendingDialog {
  std::function<void(std::vector<std::string>)> done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  std::vector<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* f = files; f; f = f->next) {
      chosen.emplace_back(static_cast<char*>(f->data));
      g_free(f->data);
    }
    g_slist_free(files);
  }
  auto done = std::move(pending->done);
  delete pending;
  g_object_unref(dialog);
  done(std::move(chosen));
}

// Message dialogs: ask (Yes/No), confirm (Ok/Cancel), message (Ok).
void show_message_dialog(GtkWindow* parent, const std::string& command, const Json& args, Reply reply) {
  std::string message = text_of(args, "message");
  std::string title = text_of(args, "title");
  std::string kind = text_of(args, "kind");
  GtkMessageType type = kind == "warning" ? GTK_MESSAGE_WARNING
                        : kind == "error" ? GTK_MESSAGE_ERROR
                        : command == "message" ? GTK_MESSAGE_INFO
                                               : GTK_MESSAGE_QUESTION;
  bool two = command != "message";
  std::string ok = text_of(args, "okButtonLabel");
  std::string cancel = text_of(args, "cancelButtonLabel");
  if (ok.empty()) ok = command == "ask" ? "Yes" : "Ok";
  if (cancel.empty()) cancel = command == "ask" ? "No" : "Cancel";
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             type, GTK_BUTTONS_NONE, "%s", message.c_str());
  if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  if (two) gtk_dialog_add_button(GTK_DIALOG(dialog), cancel.c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), ok.c_str(), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  struct Pending {
    Reply reply;
    bool two;
    std::string ok;
  };
  auto* pending = new Pending{std::move(reply), two, ok};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                     auto* p = static_cast<Pending*>(data);
                     bool accepted = response == GTK_RESPONSE_OK;
                     Reply reply = std::move(p->reply);
                     Json answer = p->two ? Json(accepted) : Json(p->ok);
                     delete p;
                     gtk_widget_destroy(GTK_WIDGET(d));
                     reply(answer);
                   }),
                   pending);
  gtk_widget_show_all(dialog);
}

}  // namespace

Result<FileDialogRequest> file_dialog_request(bool save, const Json& args) {
  const char* command = save ? "save" : "open";
  const Json* options = member(args, "options");
  Json empty = Json::object();
  if (options && !options->is_object() && !options->is_null())
    return invalid_arg(command, "options", "expected an object");
  if (!options || options->is_null()) options = &empty;
  FileDialogRequest request;
  request.kind = save ? FileDialogRequest::Kind::kSave
                      : flag_of(*options, "directory") ? FileDialogRequest::Kind::kOpenFolder
                                                       : FileDialogRequest::Kind::kOpenFile;
  request.multiple = !save && flag_of(*options, "multiple");
  request.title = text_of(*options, "title");
  request.default_path = text_of(*options, "defaultPath");
  if (const Json* filters = member(*options, "filters")) {
    if (!filters->is_array()) return invalid_arg(command, "options", "filters must be a list");
    for (const Json& f : *filters) {
      const Json* extensions = member(f, "extensions");
      if (!f.is_object() || !extensions || !extensions->is_array())
        return invalid_arg(command, "options", "a filter needs a name and a list of extensions");
      FileFilter filter{text_of(f, "name"), {}};
      for (const Json& e : *extensions) {
        if (!e.is_string()) return invalid_arg(command, "options", "extensions must be texts");
        filter.extensions.push_back(e.get<std::string>());
      }
      request.filters.push_back(std::move(filter));
    }
  }
  return request;
}

void show_file_dialog(GtkWindow* parent, const FileDialogRequest& request,
                      std::function<void(std::vector<std::string>)> done) {
  using Kind = FileDialogRequest::Kind;
  GtkFileChooserAction action = request.kind == Kind::kSave         ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : request.kind == Kind::kOpenFolder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  bool save = request.kind == Kind::kSave;
  std::string title = !request.title.empty() ? request.title : save ? "Save" : "Open";
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.c_str(), parent, action,
                                                             save ? "_Save" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, request.multiple);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!request.default_path.empty()) {
    fs::path path(request.default_path);
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      gtk_file_chooser_set_current_folder(chooser, path.c_str());
    } else {
      if (path.has_parent_path() && path.is_absolute())
        gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
      if (save && path.has_filename())
        gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
      else if (path.is_absolute())
        gtk_file_chooser_set_filename(chooser, path.c_str());
    }
  }
  for (const auto& f : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the filter
  }
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), new PendingDialog{std::move(done)});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

std::optional<std::string> run_file_dialog(GtkWindow* parent, const FileDialogRequest& request) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::optional<std::string> chosen;
  show_file_dialog(parent, request, [&](std::vector<std::string> paths) {
    if (!paths.empty()) chosen = paths.front();
    g_main_loop_quit(loop);
  });
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return chosen;
}

void install_dialog_plugin() {
  for (bool save : {false, true}) {
    std::string key = save ? "plugin:dialog|save" : "plugin:dialog|open";
    register_plugin_command(key, [save](Application& shell, const Json& args, Reply reply) {
      auto request = file_dialog_request(save, args);
      if (!request) return reply(request.error());
      bool multiple = request->multiple;
      show_file_dialog(shell.main_window(), *request,
                       [reply = std::move(reply), multiple](std::vector<std::string> paths) {
                         if (paths.empty()) return reply(Json(nullptr));
                         if (!multiple) return reply(Json(paths.front()));
                         Json list = Json::array();
                         for (auto& p : paths) list.push_back(p);
                         reply(list);
                       });
    });
  }
  for (const char* command : {"ask", "confirm", "message"}) {
    std::string name = command;
    register_plugin_command("plugin:dialog|" + name, [name](Application& shell, const Json& args, Reply reply) {
      show_message_dialog(shell.main_window(), name, args, std::move(reply));
    });
  }
}

}  // namespace tamolu::shell::plugins
