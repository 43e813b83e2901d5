// Bodies not built yet answer this error. Each section goes away as its
// commands are written.
#include "commands/commands.h"
#include "commands/router.h"

namespace tamolu::commands {

static Result<Json> unbuilt(const char* name) {
  return make_error(std::string("command ") + name + " is not available yet");
}

// --- rematch commands ---
Result<Json> match_past_triggers(App&, const Args&) { return unbuilt("match_past_triggers"); }
// --- end of rematch commands ---


// --- edit commands ---
// --- end of edit commands ---


}  // namespace tamolu::commands
