// Start with the desktop session: an XDG autostart entry
// $XDG_CONFIG_HOME/autostart/net.quorvenix.Tamolu.desktop (default
// ~/.config) that launches the program's own absolute path, with no extra
// arguments.
#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"

namespace tamolu::shell::plugins {

// Where the entry lives, from the environment at the time of the call.
Result<std::filesystem::path> autostart_entry_path();

// The entry's text for launching `program`.
std::string autostart_entry(const std::filesystem::path& program);

// The program file of the running process: the path /proc/self/exe names,
// also after an update has replaced the file under it.
Result<std::filesystem::path> own_program_path();
// The path that a /proc/PID/exe link text names.
std::filesystem::path program_path_from_link(std::string link);

Status enable_autostart(const std::filesystem::path& entry, const std::filesystem::path& program);
Status disable_autostart(const std::filesystem::path& entry);
// True when the entry exists and has not been switched off with Hidden=true.
bool autostart_enabled(const std::filesystem::path& entry);

void install_autostart_plugin();

}  // namespace tamolu::shell::plugins
