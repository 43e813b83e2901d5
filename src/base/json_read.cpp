#include "base/json_read.h"

#include <cmath>
#include <sstream>

namespace tamolu::json_read {

namespace {

std::string float_text(double d) {
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e16) {
    std::ostringstream s;
    s.precision(1);
    s << std::fixed << d;
    return s.str();
  }
  std::ostringstream s;
  s.precision(17);
  s << d;
  return s.str();
}

}  // namespace

std::string describe_unexpected(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + float_text(v.get<double>()) + "`";
    case Json::value_t::string: return "string " + v.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

Error invalid_type(const Json& v, const std::string& expected) {
  return make_error("invalid type: " + describe_unexpected(v) + ", expected " + expected);
}

Result<int64_t> read_i64(const Json& v) {
  if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<int64_t>();
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u <= static_cast<uint64_t>(INT64_MAX)) return static_cast<int64_t>(u);
    return make_error("invalid value: integer `" + std::to_string(u) + "`, expected i64");
  }
  return invalid_type(v, "i64");
}

Result<bool> read_bool(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  return invalid_type(v, "a boolean");
}

Result<std::string> read_string(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  return invalid_type(v, "a string");
}

Result<std::optional<bool>> read_opt_bool(const Json& v) {
  if (v.is_null()) return std::optional<bool>();
  auto r = read_bool(v);
  if (!r) return r.error();
  return std::optional<bool>(*r);
}

}  // namespace tamolu::json_read
