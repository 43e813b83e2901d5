// The nesting bound that every JSON text from outside passes before it is
// parsed: counted over arrays and objects alike, blind to brackets inside
// strings, and cheap enough for a text nested 100,000 levels deep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json_depth.h"

namespace tamolu {
namespace {

std::string nested(size_t depth, const char* open = "[", const char* close = "]") {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += open;
  for (size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(JsonDepth, AtTheBoundPassesAndPastItIsRefused) {
  const std::string refusal = "the JSON text nests deeper than 64 levels";
  struct Case {
    const char* what;
    std::string text;
    bool passes;
  };
  const std::vector<Case> cases = {
      {"flat values", R"({"cmd":"select_categories","args":{}})", true},
      {"64 arrays", nested(64), true},
      {"65 arrays", nested(65), false},
      {"64 objects and arrays mixed", nested(32, "{\"a\":[", "]}"), true},
      {"66 objects and arrays mixed", nested(33, "{\"a\":[", "]}"), false},
      {"siblings do not add up", nested(64) + "," + nested(64), true},
      {"brackets inside strings do not count", "[\"" + std::string(1000, '[') + "\"]", true},
      {"an escaped quote does not end the string", "[\"\\\"" + std::string(1000, '{') + "\"]", true},
      {"after an escaped backslash the string ends", "[\"\\\\\"," + nested(64) + "]", false},
      {"a call nested 100,000 levels deep",
       "{\"cmd\":\"select_categories\",\"args\":{\"x\":" + nested(100000) + "}}", false},
      {"unclosed, past the bound", std::string(100000, '['), false},
      {"not JSON at all passes on to the parser", "]]]}}}not json", true},
  };
  for (const auto& c : cases) {
    Status s = check_json_depth(c.text);
    EXPECT_EQ(s.ok(), c.passes) << c.what;
    if (!s.ok()) {
      EXPECT_EQ(s.error_text(), refusal) << c.what;
    }
  }
}

}  // namespace
}  // namespace tamolu
