// The table of plugin command bodies, by key ("plugin:NAME|CMD"). Only keys
// that passed the access check reach it. Bodies run on the main thread and
// settle their reply exactly once (later, from any thread, if they hand
// work off).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "commands/router.h"

namespace tamolu::shell {

class Application;

using PluginHandler =
    std::function<void(Application&, const commands::Json& args, commands::Reply reply)>;

// Adds or replaces the body of one key. Main thread, before the loop runs.
void register_plugin_command(const std::string& key, PluginHandler handler);

// Runs the body of `key`. A key on the unavailable list, or (a fault the
// tests look for) one without a body, answers unavailable_text.
void run_plugin_command(Application& shell, const std::string& key, const commands::Json& args,
                        commands::Reply reply);

bool has_plugin_command(std::string_view key);  // a body is registered

// True for the admitted keys this build has no body for: they answer
// unavailable_text. The README's "What it does not do" names their groups.
bool is_unavailable_plugin_command(std::string_view key);

// "Command KEY is not available in this build"
std::string unavailable_text(std::string_view key);

// The shell's own groups ("app", "event", "window") and the plugins whose
// commands the shell answers itself for now ("os", "process").
void install_core_commands();
void install_os_plugin();
void install_process_plugin();

}  // namespace tamolu::shell
