#include "base/json_text.h"

#include <cstdint>

namespace tamolu {

namespace {

constexpr std::uint64_t kWrittenJson = 0x6a736f6e;  // "json"

}  // namespace

bool is_written_json(const Json& value) {
  return value.is_binary() && value.get_binary().has_subtype() &&
         value.get_binary().subtype() == kWrittenJson;
}

Json written_json(std::string_view text) {
  return Json::binary(Json::binary_t::container_type(text.begin(), text.end()), kWrittenJson);
}

std::string json_text(const Json& value, std::string_view head, std::string_view tail) {
  std::string out;
  if (is_written_json(value)) {
    // One allocation for megabytes of text.
    const auto& bytes = value.get_binary();
    out.reserve(head.size() + bytes.size() + tail.size());
    out += head;
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  } else {
    out += head;
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  out += tail;
  return out;
}

}  // namespace tamolu
