// WebDriver automation of the main view (the --automation argument). Main
// thread only, once while the shell is built.
#pragma once

#include <webkit2/webkit2.h>

namespace tamolu::shell {

class Application;

// Lets WebKitWebDriver start sessions on `context`; each session drives
// `shell`'s main view instead of opening a view of its own.
void allow_automation(WebKitWebContext* context, Application& shell);

}  // namespace tamolu::shell
