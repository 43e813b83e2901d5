// Plugin bodies that block (network, disk, a wait) run on a thread of their
// own and settle the page's call from there; the main thread never waits.
#pragma once

#include <functional>

#include "base/result.h"
#include "commands/router.h"

namespace tamolu {
struct App;
}

namespace tamolu::shell::plugins {

// Runs `body` on a new detached thread and answers `reply` with its result.
// A panic in the body is recorded and answered as an error.
void answer_in_background(App& app, commands::Reply reply,
                          std::function<Result<commands::Json>()> body);

}  // namespace tamolu::shell::plugins
