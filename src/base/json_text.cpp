#include "base/json_text.h"

#include <cstdint>

namespace tamolu {

namespace {

constexpr std::uint64_t kWrittenJson = 0x6a736f6e;  // "json"

}  // namespace

bool is_written_json(const Json& value) {
  return value.is_array() && value.size() == 2 && value[0].is_binary() &&
         value[0].get_binary().has_subtype() && value[0].get_binary().subtype() == kWrittenJson &&
         value[1].is_string();
}

Json written_json(std::string text) {
  Json value = Json::array();
  value.push_back(Json::binary({}, kWrittenJson));
  value.push_back(Json(std::move(text)));
  return value;
}

std::string json_text(const Json& value, std::string_view head, std::string_view tail) {
  std::string out;
  if (is_written_json(value)) {
    // One allocation for megabytes of text.
    const std::string& text = value[1].get_ref<const std::string&>();
    out.reserve(head.size() + text.size() + tail.size());
    out += head;
    out += text;
  } else {
    out += head;
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  out += tail;
  return out;
}

}  // namespace tamolu
