// A value or an error (its text and kind): how expected failures (database errors, bad
// arguments, I/O) travel across module boundaries. Unexpected failures are
// exceptions and are caught at thread and task roots (see base/panic.h).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tamolu {

// What a failure is, for a caller that must tell failures apart (the page
// shows a taken name beside its field and anything else as a toast with the
// text): decided where the failure is made, never read back from the text,
// which stays the one the user may be shown.
enum class ErrorKind {
  kPlain,     // nothing to tell apart: the text says it all
  kNotFound,  // no row has the id asked for
  kTaken,     // another row has that name or key already
  kBusy,      // another connection or program held the database's lock too long
  kInvalid,   // an argument the command cannot take
  kBlank,     // a name or keyword text with nothing but blanks
};

// The kind's name as the page receives it.
inline const char* kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kNotFound: return "notFound";
    case ErrorKind::kTaken: return "taken";
    case ErrorKind::kBusy: return "busy";
    case ErrorKind::kInvalid: return "invalid";
    case ErrorKind::kBlank: return "blank";
    case ErrorKind::kPlain: break;
  }
  return "plain";
}

struct Error {
  std::string text;
  // SQLite's extended result code where the error came from SQLite, else 0:
  // a caller that must tell a passing condition (a lock another program
  // holds, a full disk) from a lasting one reads it instead of the text.
  int code = 0;
  ErrorKind kind = ErrorKind::kPlain;
};

inline Error make_error(std::string text, ErrorKind kind = ErrorKind::kPlain) {
  return Error{std::move(text), 0, kind};
}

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
  ErrorKind error_kind() const { return std::get<1>(v_).kind; }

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
  ErrorKind error_kind() const { return error_->kind; }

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
