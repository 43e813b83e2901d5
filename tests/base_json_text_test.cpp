// Answers as the page receives their text: values written as text pass
// through untouched, other values as dump writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json_text.h"

namespace tamolu {
namespace {

TEST(JsonText, WrittenTextPassesThroughAndTreesAreDumped) {
  struct Case {
    const char* what;
    Json value;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"written text", written_json(R"([1,2,[{"a":"b"}]])"), R"({"ok":[1,2,[{"a":"b"}]]})"},
      {"written, kept as written", written_json("[ 1 ]"), R"({"ok":[ 1 ]})"},
      {"a tree, keys in order", Json{{"z", 1}, {"a", nullptr}}, R"({"ok":{"z":1,"a":null}})"},
      {"invalid UTF-8 in a tree is replaced", Json("a\xff"), "{\"ok\":\"a\xef\xbf\xbd\"}"},
      // Other binary values are no written text.
      {"plain binary", Json::binary({1, 2}), R"({"ok":{"bytes":[1,2],"subtype":null}})"},
      {"other subtype", Json::binary({1}, 7), R"({"ok":{"bytes":[1],"subtype":7}})"},
      {"a pair of another binary and a text",
       Json::array({Json::binary({}, 7), "[]"}), R"({"ok":[{"bytes":[],"subtype":7},"[]"]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(json_text(c.value, "{\"ok\":", "}"), c.expected);
  }
  EXPECT_EQ(json_text(written_json("null")), "null");
  EXPECT_TRUE(is_written_json(written_json("0")));
  EXPECT_FALSE(is_written_json(Json::binary({1}, 7)));
}

}  // namespace
}  // namespace tamolu
