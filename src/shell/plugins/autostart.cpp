#include "shell/plugins/autostart.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "base/config.h"
#include "shell/application.h"
#include "shell/plugins.h"

namespace tamolu::shell::plugins {

namespace fs = std::filesystem;

namespace {

// One Exec argument, quoted as the desktop-entry format wants: inside
// double quotes, `"`, `` ` ``, `$` and `\` take a backslash; then the
// string value escapes the backslash itself once more; `%` is doubled so
// it is never read as a field code.
std::string exec_argument(const std::string& arg) {
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string escaped;
  for (char c : quoted) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// True for a "Key=value" line of that key and value (spaces around "="
// allowed).
bool line_is(const std::string& line, const std::string& key, const std::string& value) {
  if (!line.starts_with(key)) return false;
  std::string rest = line.substr(key.size());
  auto eq = rest.find('=');
  if (eq == std::string::npos || rest.substr(0, eq).find_first_not_of(" \t") != std::string::npos)
    return false;
  std::string v = rest.substr(eq + 1);
  v.erase(0, v.find_first_not_of(" \t"));
  v.erase(v.find_last_not_of(" \t\r") + 1);
  return v == value;
}

}  // namespace

Result<fs::path> autostart_entry_path() {
  fs::path base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config && fs::path(config).is_absolute()) {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return make_error("cannot find the configuration folder: HOME is not set");
    base = fs::path(home) / ".config";
  }
  return base / "autostart" / (std::string(config::kIdentifier) + ".desktop");
}

std::string autostart_entry(const fs::path& program) {
  std::string text;
  text += "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Version=1.0\n";
  text += std::string("Name=") + config::kProductName + "\n";
  text += std::string("Comment=") + config::kPackageDescription + "\n";
  text += "Exec=" + exec_argument(program.string()) + "\n";
  text += "Terminal=false\n";
  text += "X-GNOME-Autostart-enabled=true\n";
  return text;
}

fs::path program_path_from_link(std::string link) {
  // Once an update has replaced the file, the link names the old, unlinked
  // one with this mark; the path itself now holds the new program.
  constexpr std::string_view kDeleted = " (deleted)";
  if (link.ends_with(kDeleted)) link.resize(link.size() - kDeleted.size());
  return fs::path(link);
}

Result<fs::path> own_program_path() {
  std::error_code ec;
  fs::path link = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return make_error("cannot find the program file: " + ec.message());
  return program_path_from_link(link.string());
}

Status enable_autostart(const fs::path& entry, const fs::path& program) {
  if (!program.is_absolute()) return make_error("the program path is not absolute: " + program.string());
  std::error_code ec;
  fs::create_directories(entry.parent_path(), ec);
  if (ec) return make_error("cannot create " + entry.parent_path().string() + ": " + ec.message());
  // Written beside and renamed, so a session starting meanwhile never reads
  // half an entry.
  fs::path tmp = entry;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << autostart_entry(program);
    out.close();
    if (!out) {
      fs::remove(tmp, ec);
      return make_error("cannot write " + entry.string());
    }
  }
  fs::rename(tmp, entry, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return make_error("cannot write " + entry.string() + ": " + ec.message());
  }
  return {};
}

Status disable_autostart(const fs::path& entry) {
  std::error_code ec;
  fs::remove(entry, ec);
  if (ec) return make_error("cannot remove " + entry.string() + ": " + ec.message());
  return {};
}

bool autostart_enabled(const fs::path& entry) {
  std::ifstream in(entry, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line))
    if (line_is(line, "Hidden", "true")) return false;
  return true;
}

void install_autostart_plugin() {
  using commands::Json;
  using commands::Reply;
  register_plugin_command("plugin:autostart|is_enabled", [](Application&, const Json&, Reply reply) {
    auto entry = autostart_entry_path();
    if (!entry) return reply(entry.error());
    reply(Json(autostart_enabled(*entry)));
  });
  register_plugin_command("plugin:autostart|enable", [](Application&, const Json&, Reply reply) {
    auto entry = autostart_entry_path();
    if (!entry) return reply(entry.error());
    auto program = own_program_path();
    if (!program) return reply(program.error());
    Status s = enable_autostart(*entry, *program);
    if (!s) return reply(s.error());
    reply(Json(nullptr));
  });
  register_plugin_command("plugin:autostart|disable", [](Application&, const Json&, Reply reply) {
    auto entry = autostart_entry_path();
    if (!entry) return reply(entry.error());
    Status s = disable_autostart(*entry);
    if (!s) return reply(s.error());
    reply(Json(nullptr));
  });
}

}  // namespace tamolu::shell::plugins
