// Handing work to the main thread, the only one that may touch GTK and
// WebKit. Any thread may call on_main.
#pragma once

#include <functional>
#include <thread>

namespace tamolu::shell {

// Runs `fn` on the main thread: at once when called there, otherwise queued
// to the default main context (never run on the calling thread, even before
// the event loop owns the context).
void on_main(std::thread::id main_thread, std::function<void()> fn);

}  // namespace tamolu::shell
