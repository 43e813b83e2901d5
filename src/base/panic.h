// Unexpected failures ("panics").
//
// A panic is an exception. Every thread root and every command task catches
// it, lets the stack unwind (so whatever locks the failing code held are
// released), and only then records it (app/run_guarded.h); recording
// therefore never waits on a lock that the failing thread itself holds.
// Any thread may call these.
#pragma once

#include <exception>
#include <source_location>
#include <stdexcept>
#include <string>

namespace tamolu {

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

}  // namespace tamolu
