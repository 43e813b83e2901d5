// Recording panics (base/panic.h) in the database, and the guard every
// thread root and command task runs its body in. Any thread may call these.
#pragma once

#include <exception>
#include <source_location>
#include <string>

#include "base/panic.h"

namespace tamolu {

struct App;

// Stores one row in `panics` once the hook is installed; before that the
// description goes to standard error. Never throws, never ends the process.
void record_panic(App& app, const std::string& description);

// Runs `body`, recording any exception that escapes it as a panic. Answers
// false when the body panicked.
template <class F>
bool run_guarded(App& app, F&& body,
                 std::source_location where = std::source_location::current()) {
  std::exception_ptr error;
  try {
    body();
    return true;
  } catch (...) {
    error = std::current_exception();
  }
  // Outside the catch block: the body's locks are released by now.
  record_panic(app, describe_panic(error, where));
  return false;
}

}  // namespace tamolu
