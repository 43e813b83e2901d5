// Handing work to the main thread, the only one that may touch GTK and
// WebKit. Any thread may call on_main.
#pragma once

#include <functional>
#include <future>
#include <thread>

namespace tamolu::shell {

// Runs `fn` on the main thread: at once when called there, otherwise queued
// to the default main context (never run on the calling thread, even before
// the event loop owns the context).
void on_main(std::thread::id main_thread, std::function<void()> fn);

// Runs `fn` on the main thread and gives back what it returns: at once when
// called there, otherwise waiting until the main thread has run it. The
// caller must hold nothing the main thread may wait for.
template <class Fn>
auto on_main_and_wait(std::thread::id main_thread, Fn fn) -> decltype(fn()) {
  if (std::this_thread::get_id() == main_thread) return fn();
  std::promise<decltype(fn())> done;
  auto answer = done.get_future();
  on_main(main_thread, [&] { done.set_value(fn()); });
  return answer.get();
}

}  // namespace tamolu::shell
