// "plugin:process|exit" and "plugin:process|restart". A restart replaces
// the running program with a fresh start of its program file, with the same
// arguments. The file is taken by the path /proc/self/exe names, not through
// the link itself: after an update the link still leads to the old, replaced
// program, the path to the new one. Every
// descriptor is closed on the way, the instance socket included, so the
// new start finds the instance name free and becomes the running instance.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"

namespace tamolu::shell::plugins {

// The process's own command line, from /proc/self/cmdline.
Result<std::vector<std::string>> own_arguments();

}  // namespace tamolu::shell::plugins
