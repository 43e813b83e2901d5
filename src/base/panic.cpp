#include "base/panic.h"

namespace tamolu {

namespace {

std::string location_text(const std::source_location& where) {
  return std::string(where.file_name()) + ":" + std::to_string(where.line()) + ":" +
         std::to_string(where.column());
}

}  // namespace

void panic(const std::string& message, std::source_location where) { throw Panic(message, where); }

std::string describe_panic(std::exception_ptr error, std::source_location fallback) {
  std::string message;
  std::source_location where = fallback;
  try {
    if (error) std::rethrow_exception(error);
  } catch (const Panic& p) {
    where = p.where();
    message = p.what();
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "unknown exception";
  }
  std::string text = "panicked at " + location_text(where);
  if (!message.empty()) text += ":\n" + message;
  return text;
}

}  // namespace tamolu
