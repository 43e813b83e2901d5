// Cutting UTF-8 text to a length in bytes without splitting a character.
#pragma once

#include <cstddef>
#include <string_view>

namespace tamolu {

// The longest prefix of `text` of at most `max_bytes` bytes that does not
// end inside a multi-byte UTF-8 sequence. Text that fits is returned whole,
// as it is: this cuts, it does not validate.
inline std::string_view utf8_prefix(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  size_t end = max_bytes;
  // A byte 10xxxxxx continues the character before it; a character has at
  // most three of them.
  for (int i = 0; i < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++i)
    --end;
  return text.substr(0, end);
}

}  // namespace tamolu
