// Waiting for a state in the tests: a check polls for what it needs instead
// of sleeping for a time that a loaded machine may not keep to. Header-only
// and free of GoogleTest, so the benchmarks' desktops use it too.
#pragma once

#include <chrono>
#include <thread>

namespace tamolu::testing {

// Waits until `done()` holds; answers whether it did. The time-out lies far
// beyond any real wait, so that a fault fails the check instead of hanging
// it, and a busy machine does not. `done()` is asked every 20 ms: many ask
// another process (an X server, a bus), which must not be kept busy by it.
template <class Done>
bool eventually(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  const auto give_up = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace tamolu::testing
