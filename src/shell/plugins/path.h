// The shell's "path" group: path arithmetic on texts and the well-known
// folders ("plugin:path|..."). Folder numbers are those the page's path
// helpers send (1 audio ... 23 templates).
#pragma once

#include <string>

#include "commands/router.h"

namespace tamolu::shell::plugins {

Result<commands::Json> path_command(const std::string& command, const commands::Json& args);

}  // namespace tamolu::shell::plugins
