// The data-collection switch, opening links and the accessibility answers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commands/commands.h"
#include "support/test_support.h"

namespace tamolu {
namespace {

using commands::Args;

class SettingsCommands : public ::testing::Test {
 protected:
  Result<Json> run(commands::CommandBody body, const std::string& name, const Json& args) {
    return body(*t.app, Args(name, args));
  }
  nlohmann::json saved_settings() {
    std::ifstream in(t.app->data_dir / ".settings");
    std::stringstream s;
    s << in.rdbuf();
    return nlohmann::json::parse(s.str());
  }
  testing::TestApp t;
};

TEST_F(SettingsCommands, DataCollectionSwitchSetsTheFlagAndTheStore) {
  for (bool value : {true, true, false, true}) {
    auto r = run(commands::set_is_data_collection_enabled, "set_is_data_collection_enabled",
                 {{"isEnabled", value}});
    ASSERT_TRUE(r.ok()) << r.error_text();
    EXPECT_TRUE(r->is_null());
    EXPECT_EQ(t.app->state->data_collection_flag.load(), value);
    EXPECT_EQ(saved_settings()["is_data_collection_enabled"], value);
  }
  // Other keys of the store survive the save.
  ASSERT_TRUE(t.app->stores
                  .with_store(".settings",
                              [](SettingsStore& s) {
                                s.set("donationPopupCompleted", true);
                                return s.save();
                              })
                  .ok());
  ASSERT_TRUE(run(commands::set_is_data_collection_enabled, "set_is_data_collection_enabled",
                  {{"isEnabled", false}})
                  .ok());
  EXPECT_EQ(saved_settings(),
            nlohmann::json({{"is_data_collection_enabled", false}, {"donationPopupCompleted", true}}));

  auto r = run(commands::set_is_data_collection_enabled, "set_is_data_collection_enabled",
               {{"isEnabled", "yes"}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(),
            "invalid args `isEnabled` for command `set_is_data_collection_enabled`: invalid type: "
            "string \"yes\", expected a boolean");
  EXPECT_FALSE(t.app->state->data_collection_flag.load());
}

TEST_F(SettingsCommands, OpenUrlOpensOnlyWebAndMailLinks) {
  struct Case {
    std::string url;
    bool opened;
  } cases[] = {
      {"https://example.com/a?b=c", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"mailto:someone@example.com", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"plain text", false},
      {"", false},
      {"http:", false},
      {"https:example.com", false},
      {"mailto:", false},
      {" https://example.com", false},
      {"/usr/bin/xterm", false},
      {"ftp://example.com", false},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto r = run(commands::open_url, "open_url", {{"url", c.url}});
    if (c.opened) {
      ASSERT_TRUE(r.ok()) << r.error_text();
      EXPECT_TRUE(r->is_null());
      expected.push_back(c.url);  // handed on unchanged
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error_text(), "Only http, https and mailto links can be opened");
    }
  }
  EXPECT_EQ(t.shell.opened_urls(), expected);

  auto r = run(commands::open_url, "open_url", Json::object());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(),
            "invalid args `url` for command `open_url`: command open_url missing required key url");
}

TEST_F(SettingsCommands, AccessibilityCommandsAnswerNull) {
  for (auto body : {commands::check_accessibility_permission,
                    commands::request_accessibility_permission}) {
    for (int i = 0; i < 2; ++i) {
      auto r = body(*t.app, Args("x", Json::object()));
      ASSERT_TRUE(r.ok());
      EXPECT_TRUE(r->is_null());
    }
  }
}

}  // namespace
}  // namespace tamolu
