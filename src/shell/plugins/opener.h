// "plugin:shell|open {path}": the page's way to open a link, through the
// same allow-list and opener as the open_url command (http, https and
// mailto only).
#pragma once

#include "app/app.h"
#include "commands/router.h"

namespace tamolu::shell::plugins {

Result<commands::Json> open_link(App& app, const commands::Json& args);

}  // namespace tamolu::shell::plugins
