#include "shell/plugins/path.h"

#include <glib.h>
#include <unistd.h>

#include <filesystem>

#include "base/config.h"
#include "base/paths.h"
#include "shell/application.h"
#include "shell/plugins.h"
#include "shell/plugins/args.h"
#include "shell/plugins/autostart.h"
#include "shell/plugins/install.h"

namespace tamolu::shell::plugins {

namespace fs = std::filesystem;

namespace {

// "a/./b/../c" -> "a/c"; "" -> "."; a trailing separator is dropped.
std::string normalized(const fs::path& p) {
  std::string text = p.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text.empty() ? "." : text;
}

Result<std::vector<std::string>> paths_arg(const Json& args, const std::string& command) {
  const Json* v = member(args, "paths");
  if (!v || !v->is_array()) return invalid_arg(command, "paths", "expected a list of texts");
  std::vector<std::string> out;
  for (const Json& p : *v) {
    if (!p.is_string()) return invalid_arg(command, "paths", "expected a list of texts");
    out.push_back(p.get<std::string>());
  }
  return out;
}

std::string special(GUserDirectory which) {
  const char* dir = g_get_user_special_dir(which);
  return dir ? dir : "";
}

Result<fs::path> base_directory(int64_t which) {
  const fs::path id = config::kIdentifier;
  fs::path home = g_get_home_dir();
  fs::path data = g_get_user_data_dir();
  std::string found;
  switch (which) {
    case 1: found = special(G_USER_DIRECTORY_MUSIC); break;
    case 2: found = g_get_user_cache_dir(); break;
    case 3: found = g_get_user_config_dir(); break;
    case 4:
    case 5: found = data; break;
    case 6: found = special(G_USER_DIRECTORY_DOCUMENTS); break;
    case 7: found = special(G_USER_DIRECTORY_DOWNLOAD); break;
    case 8: found = special(G_USER_DIRECTORY_PICTURES); break;
    case 9: found = special(G_USER_DIRECTORY_PUBLIC_SHARE); break;
    case 10: found = special(G_USER_DIRECTORY_VIDEOS); break;
    case 11: {
      TRY_ASSIGN(fs::path program, own_program_path());
      found = program.parent_path();
      break;
    }
    case 12: found = g_get_tmp_dir(); break;
    case 13: found = fs::path(g_get_user_config_dir()) / id; break;
    case 14:
    case 15: {
      TRY_ASSIGN(fs::path dir, app_data_dir());
      found = dir;
      break;
    }
    case 16: found = fs::path(g_get_user_cache_dir()) / id; break;
    case 17: {
      TRY_ASSIGN(fs::path dir, app_data_dir());
      found = dir / "logs";
      break;
    }
    case 18: found = special(G_USER_DIRECTORY_DESKTOP); break;
    case 19: found = home / ".local" / "bin"; break;
    case 20: found = data / "fonts"; break;
    case 21: found = home; break;
    case 22: found = g_get_user_runtime_dir(); break;
    case 23: found = special(G_USER_DIRECTORY_TEMPLATES); break;
    default: return make_error("unknown base directory " + std::to_string(which));
  }
  if (found.empty()) return make_error("the folder " + std::to_string(which) + " is not known on this system");
  return fs::path(found);
}

}  // namespace

Result<Json> path_command(const std::string& command, const Json& args) {
  if (command == "join") {
    TRY_ASSIGN(auto parts, paths_arg(args, command));
    fs::path joined;
    for (const auto& p : parts) joined /= p;
    return Json(normalized(joined));
  }
  if (command == "resolve") {
    TRY_ASSIGN(auto parts, paths_arg(args, command));
    std::error_code ec;
    fs::path resolved = fs::current_path(ec);
    if (ec) return make_error("cannot read the current folder: " + ec.message());
    for (const auto& p : parts) resolved /= p;
    return Json(normalized(resolved));
  }
  if (command == "resolve_directory") {
    const Json* d = member(args, "directory");
    if (!d || !d->is_number_integer()) return invalid_arg(command, "directory", "expected a number");
    TRY_ASSIGN(fs::path dir, base_directory(d->get<int64_t>()));
    const Json* p = member(args, "path");
    if (p && p->is_string() && !p->get<std::string>().empty()) dir /= p->get<std::string>();
    return Json(normalized(dir));
  }
  TRY_ASSIGN(std::string text, string_arg(args, command, "path"));
  fs::path path(text);
  if (command == "normalize") return Json(normalized(path));
  if (command == "is_absolute") return Json(path.is_absolute());
  fs::path trimmed = fs::path(normalized(path));
  if (command == "dirname") {
    if (!trimmed.has_parent_path() || trimmed == trimmed.root_path())
      return make_error("Couldn't get the parent directory");
    return Json(trimmed.parent_path().string());
  }
  if (command == "extname") {
    std::string ext = trimmed.extension().string();
    if (ext.size() < 2) return make_error("Couldn't get the extension of the file");
    return Json(ext.substr(1));
  }
  if (command == "basename") {
    std::string name = trimmed.filename().string();
    if (name.empty() || name == "." || name == "..") return make_error("Couldn't get the basename");
    const Json* ext = member(args, "ext");
    if (ext && ext->is_string()) {
      std::string suffix = ext->get<std::string>();
      if (!suffix.empty() && name.size() > suffix.size() && name.ends_with(suffix))
        name.resize(name.size() - suffix.size());
    }
    return Json(name);
  }
  return make_error(unavailable_text("plugin:path|" + command));
}

void install_path_commands() {
  for (const char* command : {"basename", "dirname", "extname", "is_absolute", "join", "normalize",
                              "resolve", "resolve_directory"}) {
    std::string name = command;
    register_plugin_command("plugin:path|" + name, [name](Application&, const Json& args,
                                                          commands::Reply reply) {
      reply(path_command(name, args));
    });
  }
}

}  // namespace tamolu::shell::plugins
