// The re-matching command: the matcher does the work, the command tells the
// windows that their data changed.
#include "app/app.h"
#include "commands/commands.h"
#include "matcher/rematch.h"

namespace tamolu::commands {

Result<Json> match_past_triggers(App& app, const Args&) {
  TRY(matcher::match_past_triggers(app));
  if (app.shell) TRY(app.shell->emit("newWindowData", Json(nullptr)));
  return Json(nullptr);
}

}  // namespace tamolu::commands
