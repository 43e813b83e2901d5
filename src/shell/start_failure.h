// A start that fails before its window exists says why on the desktop as
// well as on standard error: started from a desktop's menu, nobody reads
// standard error, and the program would otherwise just not appear.
#pragma once

#include <string>

namespace tamolu::shell {

// The window title and the first line of what the desktop is shown.
inline constexpr const char* kStartFailureHeading = "Tamolu could not start";

// Shows `reason` in a dialog when a display can be opened (and returns once
// the user has closed it), else as a desktop notification, else nowhere.
// Main thread only; for the ends of a failed start.
void show_start_failure(const std::string& reason);

}  // namespace tamolu::shell
