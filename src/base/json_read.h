// Strict readers for JSON values coming from the page. Messages follow the
// one JSON-reader wording the front end sees everywhere:
//   invalid type: string "5", expected i64
//   invalid type: floating point `5.5`, expected i64
//   invalid value: integer `9223372036854775808`, expected i64
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"

namespace tamolu::json_read {

using Json = nlohmann::ordered_json;

// How an unexpected value is named in a type message.
std::string describe_unexpected(const Json& v);
Error invalid_type(const Json& v, const std::string& expected);

Result<int64_t> read_i64(const Json& v);
Result<bool> read_bool(const Json& v);
Result<std::string> read_string(const Json& v);
// null reads as absent.
Result<std::optional<bool>> read_opt_bool(const Json& v);

}  // namespace tamolu::json_read
