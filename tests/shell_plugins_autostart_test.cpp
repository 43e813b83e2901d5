// The XDG autostart entry: where it goes, what it launches, and that
// enable, disable and is_enabled agree, under a temporary configuration
// folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shell/plugins/autostart.h"
#include "support/test_support.h"

namespace tamolu::shell::plugins {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Autostart, EntryPathFollowsXdgConfigHomeElseHome) {
  TempDir dir;
  {
    ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "cfg").c_str());
    EXPECT_EQ(*autostart_entry_path(), dir.path() / "cfg" / "autostart" / "net.quorvenix.Tamolu.desktop");
  }
  ScopedEnv home("HOME", (dir.path() / "home").c_str());
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/cfg"}) {
    ScopedEnv config("XDG_CONFIG_HOME", unusable);
    EXPECT_EQ(*autostart_entry_path(),
              dir.path() / "home" / ".config" / "autostart" / "net.quorvenix.Tamolu.desktop");
  }
}

TEST(Autostart, EnableWritesAnEntryForTheProgramAndDisableRemovesIt) {
  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.path().c_str());
  fs::path entry = *autostart_entry_path();
  auto program = own_program_path();
  ASSERT_TRUE(program.ok()) << program.error_text();
  ASSERT_TRUE(program->is_absolute());

  EXPECT_FALSE(autostart_enabled(entry));
  ASSERT_TRUE(enable_autostart(entry, *program).ok());
  EXPECT_TRUE(autostart_enabled(entry));
  std::string text = read_file(entry);
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
  EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
  EXPECT_NE(text.find("Name=Tamolu\n"), std::string::npos);
  EXPECT_NE(text.find("Exec=\"" + program->string() + "\"\n"), std::string::npos) << text;

  // Enabling twice leaves one entry; disabling twice is no error.
  ASSERT_TRUE(enable_autostart(entry, *program).ok());
  EXPECT_EQ(read_file(entry), text);
  ASSERT_TRUE(disable_autostart(entry).ok());
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(autostart_enabled(entry));
  EXPECT_TRUE(disable_autostart(entry).ok());
  EXPECT_FALSE(enable_autostart(entry, "relative/tamolu").ok());
}

TEST(Autostart, ExecLineQuotesSpecialCharactersOfThePath) {
  struct Case {
    std::string program;
    std::string exec;
  };
  // Inside the quotes `"`, `` ` ``, `$` and `\` take a backslash, which the
  // string-value escaping doubles; `%` is doubled.
  const std::vector<Case> cases = {
      {"/opt/My Apps/tamolu", "Exec=\"/opt/My Apps/tamolu\""},
      {"/opt/100%/tamolu", "Exec=\"/opt/100%%/tamolu\""},
      {"/opt/$HOME/tamolu", "Exec=\"/opt/\\\\$HOME/tamolu\""},
      {"/opt/a\"b/tamolu", "Exec=\"/opt/a\\\\\"b/tamolu\""},
      {"/opt/a\\b/tamolu", "Exec=\"/opt/a\\\\\\\\b/tamolu\""},
  };
  for (const auto& c : cases) {
    std::string text = autostart_entry(c.program);
    EXPECT_NE(text.find(c.exec + "\n"), std::string::npos) << c.program << "\n" << text;
  }
}

TEST(Autostart, AnEntrySwitchedOffByTheDesktopIsNotEnabled) {
  TempDir dir;
  fs::path entry = dir.path() / "net.quorvenix.Tamolu.desktop";
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nExec=/x\nHidden=true\n";
  EXPECT_FALSE(autostart_enabled(entry));
}

}  // namespace
}  // namespace tamolu::shell::plugins
