// Reading command arguments by camelCase key. A failure is answered as
//   invalid args `KEY` for command `COMMAND`: MESSAGE
// where MESSAGE is "command COMMAND missing required key KEY" or the JSON
// reader's type message. Optional readers take null and a missing key alike
// as absent.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "db/records.h"
#include "db/time_format.h"

namespace tamolu::commands {

using Json = nlohmann::ordered_json;

class Args {
 public:
  Args(const std::string& command, const Json& args) : command_(command), args_(args) {}

  Result<int64_t> i64(const char* key) const;
  Result<std::optional<int64_t>> opt_i64(const char* key) const;
  Result<bool> boolean(const char* key) const;
  Result<std::optional<bool>> opt_bool(const char* key) const;
  Result<std::string> text(const char* key) const;
  Result<std::optional<std::string>> opt_text(const char* key) const;
  Result<db::Instant> date_time(const char* key) const;  // RFC 3339 with offset
  Result<std::vector<KeywordRow>> keyword_rows(const char* key) const;
  Result<std::vector<CategoryRow>> category_rows(const char* key) const;

  const std::string& command() const { return command_; }

 private:
  const Json* find(const char* key) const;
  Error wrap(const char* key, const std::string& message) const;
  Error missing(const char* key) const;

  const std::string& command_;
  const Json& args_;
};

}  // namespace tamolu::commands
