// Test helper for the sensors end-to-end check: plays the window manager on
// the X server named by DISPLAY. It reads one command per line on standard
// input and answers "ok" (or "error <text>") on standard output once the
// server has handled it:
//   create NAME TITLE   a mapped window with that title; _NET_WM_PID is ours
//   title NAME TITLE    a new title for the window
//   activate NAME       names the window in the root's _NET_ACTIVE_WINDOW and
//                       gives it the keyboard focus, as a window manager does
//                       (so the program's own window is left unfocused, as it
//                       is while the user works in another program)
//   pid                 prints our process id
// The windows live as long as this process: standard input closed ends it.
// The check runs copies of this binary under other names, so a window's
// process has the executable name the check wants.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "fixtures/x_desktop.h"

int main() {
  const char* display = std::getenv("DISPLAY");
  tamolu::testing::XDesktop desktop(display ? display : "");
  if (!desktop.ok()) {
    std::printf("error cannot open the display\n");
    return 1;
  }
  std::map<std::string, xcb_window_t> windows;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::string command = line.substr(0, line.find(' '));
    std::string rest = line.size() > command.size() ? line.substr(command.size() + 1) : "";
    std::string name = rest.substr(0, rest.find(' '));
    std::string text = rest.size() > name.size() ? rest.substr(name.size() + 1) : "";
    if (command == "create") {
      xcb_window_t w = desktop.create(0, 0, 400, 300);
      desktop.set_title(w, text);
      windows[name] = w;
    } else if (command == "title" && windows.count(name)) {
      desktop.set_title(windows[name], text);
    } else if (command == "activate" && windows.count(name)) {
      desktop.activate(windows[name]);
      xcb_set_input_focus(desktop.raw(), XCB_INPUT_FOCUS_POINTER_ROOT, windows[name], XCB_CURRENT_TIME);
      desktop.sync();
    } else if (command == "pid") {
      std::printf("%d\n", static_cast<int>(getpid()));
    } else {
      std::printf("error %s\n", line.c_str());
      std::fflush(stdout);
      continue;
    }
    std::printf("ok\n");
    std::fflush(stdout);
  }
  return 0;
}
