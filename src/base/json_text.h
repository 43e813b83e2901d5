// Answers whose JSON text is written directly, carried where a Json value is
// expected. A year's timeline is megabytes of text in a hundred thousand
// small objects: building that tree, writing it out and freeing it again
// costs many times what writing the text alone costs. Such a value travels as a pair of a binary value of a
// subtype of its own (no answer holds binary data otherwise) and the text,
// moved in, never copied; only json_text reads it.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace tamolu {

using Json = nlohmann::ordered_json;

// A value standing for `text`, which must be one complete JSON text.
Json written_json(std::string text);

bool is_written_json(const Json& value);

// head, the JSON text of `value` as the page receives it, then tail: a
// written value's text as it is, any other value as dump writes it (invalid
// UTF-8 replaced).
std::string json_text(const Json& value, std::string_view head = {}, std::string_view tail = {});

}  // namespace tamolu
