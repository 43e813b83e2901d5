// A value or an error text: how expected failures (database errors, bad
// arguments, I/O) travel across module boundaries. Unexpected failures are
// exceptions and are caught at thread and task roots (see base/panic.h).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tamolu {

struct Error {
  std::string text;
  // SQLite's extended result code where the error came from SQLite, else 0:
  // a caller that must tell a passing condition (a lock another program
  // holds, a full disk) from a lasting one reads it instead of the text.
  int code = 0;
};

inline Error make_error(std::string text) { return Error{std::move(text)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const { return std::get<1>(v_); }
  const std::string& error_text() const { return std::get<1>(v_).text; }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }
  const std::string& error_text() const { return error_->text; }

 private:
  std::optional<Error> error_;
};

using Status = Result<void>;

}  // namespace tamolu

// Propagates the error of an expression that yields a Result; evaluates to
// nothing. Use TRY_ASSIGN for results that carry a value.
#define TAMOLU_CONCAT_INNER(a, b) a##b
#define TAMOLU_CONCAT(a, b) TAMOLU_CONCAT_INNER(a, b)

#define TRY(expr)                                   \
  do {                                              \
    auto&& tamolu_try_result_ = (expr);             \
    if (!tamolu_try_result_.ok())                   \
      return ::tamolu::Error(tamolu_try_result_.error()); \
  } while (0)

#define TRY_ASSIGN_IMPL(tmp, lhs, expr)             \
  auto tmp = (expr);                                \
  if (!tmp.ok()) return ::tamolu::Error(tmp.error()); \
  lhs = std::move(tmp).value()

#define TRY_ASSIGN(lhs, expr) \
  TRY_ASSIGN_IMPL(TAMOLU_CONCAT(tamolu_try_, __LINE__), lhs, expr)
