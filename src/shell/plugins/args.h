// Reading the page's arguments to plugin commands. Failures answer the text
// "invalid args `KEY` for command `CMD`: WHAT".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "commands/router.h"

namespace tamolu::shell::plugins {

using commands::Json;

Error invalid_arg(const std::string& command, const std::string& key, const std::string& what);

Result<std::string> string_arg(const Json& args, const std::string& command, const std::string& key);
Result<int64_t> rid_arg(const Json& args, const std::string& command);
// The member, or null when absent.
const Json* member(const Json& args, const std::string& key);

}  // namespace tamolu::shell::plugins
