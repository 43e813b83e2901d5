// The shell's "path" group and the process's own command line.
#include <gtest/gtest.h>

#include <unistd.h>

#include "shell/plugins/autostart.h"
#include "shell/plugins/dialog.h"
#include "shell/plugins/path.h"
#include "shell/plugins/process.h"

namespace tamolu::shell::plugins {
namespace {

using commands::Json;

TEST(PathPlugin, AnswersTable) {
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  struct Case {
    std::string command;
    Json args;
    Json expected;
  };
  const std::vector<Case> cases = {
      {"join", Json{{"paths", {"a", "b/../c", "d.txt"}}}, "a/c/d.txt"},
      {"join", Json{{"paths", {"/root", "/etc"}}}, "/etc"},
      {"join", Json{{"paths", Json::array()}}, "."},
      {"normalize", Json{{"path", "/a/./b//c/../d/"}}, "/a/b/d"},
      {"normalize", Json{{"path", "../x/.."}}, ".."},
      {"normalize", Json{{"path", ""}}, "."},
      {"resolve", Json{{"paths", {"x", "../y"}}}, std::string(cwd) + "/y"},
      {"resolve", Json{{"paths", {"/tmp", "z"}}}, "/tmp/z"},
      {"is_absolute", Json{{"path", "/etc"}}, true},
      {"is_absolute", Json{{"path", "etc"}}, false},
      {"dirname", Json{{"path", "/a/b/c.txt"}}, "/a/b"},
      {"dirname", Json{{"path", "/a/b/"}}, "/a"},
      {"extname", Json{{"path", "/a/b/c.tar.gz"}}, "gz"},
      {"basename", Json{{"path", "/a/b/c.txt"}}, "c.txt"},
      {"basename", Json{{"path", "/a/b/c.txt"}, {"ext", ".txt"}}, "c"},
      {"basename", Json{{"path", "/a/b/"}}, "b"},
  };
  for (const auto& c : cases) {
    auto answer = path_command(c.command, c.args);
    ASSERT_TRUE(answer.ok()) << c.command << " " << c.args.dump() << ": " << answer.error_text();
    EXPECT_EQ(*answer, c.expected) << c.command << " " << c.args.dump();
  }
}

TEST(PathPlugin, RefusesWhatHasNoAnswer) {
  const std::vector<std::pair<std::string, Json>> cases = {
      {"dirname", Json{{"path", "/"}}},
      {"dirname", Json{{"path", "file"}}},
      {"extname", Json{{"path", "/a/README"}}},
      {"basename", Json{{"path", "/"}}},
      {"join", Json{{"paths", {"a", 3}}}},
      {"join", Json::object()},
      {"normalize", Json{{"path", 1}}},
      {"resolve_directory", Json{{"directory", 99}}},
      {"resolve_directory", Json{{"directory", "home"}}},
  };
  for (const auto& [command, args] : cases)
    EXPECT_FALSE(path_command(command, args).ok()) << command << " " << args.dump();
}

TEST(PathPlugin, WellKnownFoldersFollowTheEnvironment) {
  // The data folder of the program is the one the store and the database use.
  ::setenv("XDG_DATA_HOME", "/tmp/tamolu-path-test/data", 1);
  auto app_data = path_command("resolve_directory", Json{{"directory", 14}});
  ASSERT_TRUE(app_data.ok()) << app_data.error_text();
  EXPECT_EQ(*app_data, "/tmp/tamolu-path-test/data/net.quorvenix.Tamolu");
  auto log = path_command("resolve_directory", Json{{"directory", 17}, {"path", "x.log"}});
  ASSERT_TRUE(log.ok());
  EXPECT_EQ(*log, "/tmp/tamolu-path-test/data/net.quorvenix.Tamolu/logs/x.log");
}

TEST(ProcessPlugin, ReadsItsOwnArguments) {
  auto args = own_arguments();
  ASSERT_TRUE(args.ok()) << args.error_text();
  ASSERT_FALSE(args->empty());
  EXPECT_NE(args->front().find("shell_plugins_path_test"), std::string::npos) << args->front();
}

TEST(ProcessPlugin, RestartsThePathOfTheProgramFileAlsoAfterAnUpdate) {
  EXPECT_EQ(program_path_from_link("/opt/tamolu/tamolu"), "/opt/tamolu/tamolu");
  // The link's text once the file has been replaced by an update.
  EXPECT_EQ(program_path_from_link("/opt/tamolu/tamolu (deleted)"), "/opt/tamolu/tamolu");
  auto own = own_program_path();
  ASSERT_TRUE(own.ok());
  EXPECT_TRUE(own->is_absolute());
  EXPECT_EQ(own->filename(), "shell_plugins_path_test");
}

TEST(DialogPlugin, ReadsThePagesOptions) {
  auto open = file_dialog_request(
      false, Json{{"options", {{"multiple", true}, {"title", "Pick"}, {"defaultPath", "/tmp"},
                               {"filters", {{{"name", "Database"}, {"extensions", {"sqlite3", "db"}}}}}}}});
  ASSERT_TRUE(open.ok()) << open.error_text();
  EXPECT_EQ(open->kind, FileDialogRequest::Kind::kOpenFile);
  EXPECT_TRUE(open->multiple);
  EXPECT_EQ(open->title, "Pick");
  EXPECT_EQ(open->default_path, "/tmp");
  ASSERT_EQ(open->filters.size(), 1u);
  EXPECT_EQ(open->filters[0].extensions, (std::vector<std::string>{"sqlite3", "db"}));

  auto folder = file_dialog_request(false, Json{{"options", {{"directory", true}}}});
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(folder->kind, FileDialogRequest::Kind::kOpenFolder);
  auto save = file_dialog_request(true, Json{{"options", {{"multiple", true}}}});
  ASSERT_TRUE(save.ok());
  EXPECT_EQ(save->kind, FileDialogRequest::Kind::kSave);
  EXPECT_FALSE(save->multiple);  // one file is saved
  EXPECT_TRUE(file_dialog_request(true, Json::object()).ok());

  for (const Json& bad : {Json{{"options", "x"}}, Json{{"options", {{"filters", "x"}}}},
                          Json{{"options", {{"filters", {{{"name", "n"}}}}}}},
                          Json{{"options", {{"filters", {{{"name", "n"}, {"extensions", {1}}}}}}}}})
    EXPECT_FALSE(file_dialog_request(false, bad).ok()) << bad.dump();
}

}  // namespace
}  // namespace tamolu::shell::plugins
