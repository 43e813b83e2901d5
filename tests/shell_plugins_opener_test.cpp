// "plugin:shell|open": the page's links reach the system's opener only
// through the allow-list of open_url (http, https, mailto).
#include <gtest/gtest.h>

#include <optional>
#include <string>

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

// What reaches the handler: a link cut at a NUL, split at a line break or
// carrying an "attach" field could make it open something else than the
// text shown.
TEST(OpenerPlugin, RefusesControlCharactersAndKeepsOnlyStandardMailFields) {
  using namespace std::string_literals;
  struct Case {
    std::string path;
    std::optional<std::string> opened;  // nothing: refused
  };
  const std::vector<Case> cases = {
      {"https://example.com/a\0b"s, std::nullopt},
      {"https://example.com/\n--new-window", std::nullopt},
      {"https://example.com/\r", std::nullopt},
      {"https://example.com/\tx", std::nullopt},
      {"mailto:a@example.com\x7f", std::nullopt},
      {"https://example.com/a b?q=%0A", "https://example.com/a b?q=%0A"},
      {"mailto:a@example.com?subject=Hi&body=Line%0D%0ATwo&cc=b@example.com&bcc=c@example.com",
       "mailto:a@example.com?subject=Hi&body=Line%0D%0ATwo&cc=b@example.com&bcc=c@example.com"},
      {"mailto:a@example.com?attach=/etc/passwd", "mailto:a@example.com"},
      {"mailto:a@example.com?subject=x&ATTACH=%2Fetc%2Fpasswd&attachment=~/.ssh/id_rsa&body=y",
       "mailto:a@example.com?subject=x&body=y"},
      {"mailto:a@example.com?%61ttach=/etc/passwd&To=d@example.com&%73ubject=z",
       "mailto:a@example.com?To=d@example.com&%73ubject=z"},
      {"mailto:?attach=/etc/passwd&&x-header=1#attach=/etc/shadow", "mailto:"},
  };
  for (const auto& c : cases) {
    testing::TestApp t;
    auto answer = open_link(*t.app, Json{{"path", c.path}});
    EXPECT_EQ(answer.ok(), c.opened.has_value()) << c.path;
    if (!c.opened) {
      EXPECT_EQ(answer.error_text(),
                "A link with control characters (a line break, a tab, a NUL byte) cannot be opened")
          << c.path;
    }
    std::vector<std::string> expected;
    if (c.opened) expected.push_back(*c.opened);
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
