// Unexpected failures ("panics").
//
// A panic is an exception. Every thread root and every command task catches
// it, lets the stack unwind (so whatever locks the failing code held are
// released), and only then records it in `panics`; recording therefore never
// waits on a lock that the failing thread itself holds.
#pragma once

#include <exception>
#include <source_location>
#include <stdexcept>
#include <string>

namespace tamolu {

struct App;

class Panic : public std::runtime_error {
 public:
  Panic(std::string message, std::source_location where)
      : std::runtime_error(message), where_(where) {}
  const std::source_location& where() const { return where_; }

 private:
  std::source_location where_;
};

[[noreturn]] void panic(const std::string& message,
                        std::source_location where = std::source_location::current());

// "panicked at FILE:LINE:COL:\nMESSAGE". For an exception that carries no
// location, `fallback` (the catching root) is named instead.
std::string describe_panic(std::exception_ptr error, std::source_location fallback);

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
