// Which shell and plugin commands ("plugin:NAME|COMMAND") the front end may
// call. The page's own program commands are not checked here: they go
// straight to the router.
//
// A key is admitted only when it is in the allowed list, the call comes from
// the window labelled "main", and the calling page belongs to the program's
// own embedded front end. Keys are compared exactly, case-sensitively.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tamolu::shell {

// The 119 admitted keys, grouped by plugin.
std::span<const std::string_view> allowed_plugin_commands();

bool is_plugin_command(std::string_view command);  // begins with "plugin:"

bool plugin_command_allowed(std::string_view key, std::string_view window_label,
                            bool from_local_frontend);

// "Command " + key + " not allowed by ACL"
std::string refusal_text(std::string_view key);

}  // namespace tamolu::shell
