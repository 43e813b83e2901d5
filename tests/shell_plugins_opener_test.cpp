// "plugin:shell|open": the page's links reach the system's opener only
// through the allow-list of open_url (http, https, mailto).
#include <gtest/gtest.h>

#include "shell/plugins/opener.h"
#include "support/test_support.h"

namespace tamolu::shell::plugins {
namespace {

using commands::Json;

TEST(OpenerPlugin, OpensOnlyWebAndMailLinks) {
  struct Case {
    std::string path;
    bool opened;
  };
  const std::vector<Case> cases = {
      {"https://example.com/donate", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/", true},
      {"mailto:someone@example.com", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"tamolu://localhost/", false},
      {"/usr/bin/xterm", false},
      {"xterm -e rm -rf ~", false},
      {"ftp://example.com/file", false},
      {"http:", false},
      {"mailto:", false},
      {"", false},
  };
  for (const auto& c : cases) {
    testing::TestApp t;
    auto answer = open_link(*t.app, Json{{"path", c.path}});
    EXPECT_EQ(answer.ok(), c.opened) << c.path;
    if (answer.ok()) {
      EXPECT_EQ(*answer, Json(nullptr));
    }
    std::vector<std::string> expected;
    if (c.opened) expected.push_back(c.path);
    EXPECT_EQ(t.shell.opened_urls(), expected) << c.path;
  }
}

TEST(OpenerPlugin, RefusesCallsWithoutAPathText) {
  testing::TestApp t;
  for (const Json& args : {Json::object(), Json{{"path", 3}}, Json{{"url", "https://example.com"}}})
    EXPECT_FALSE(open_link(*t.app, args).ok()) << args.dump();
  EXPECT_TRUE(t.shell.opened_urls().empty());
}

}  // namespace
}  // namespace tamolu::shell::plugins
