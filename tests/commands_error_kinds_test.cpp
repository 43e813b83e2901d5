// The kind a failed command answers beside its text, and how both travel to
// the page: the page tells a taken name from any other failure by the kind,
// so the same text from another failure must not carry it.
#include <gtest/gtest.h>

#include <string>

#include "commands/router.h"
#include "db/sqlite.h"
#include "support/test_support.h"

namespace tamolu::commands {
namespace {

using testing::exec_or_fail;
using testing::query_int;
using testing::TestApp;

class ErrorKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    exec_or_fail(t.unlocked_connection(),
                 "INSERT INTO categories(id, name) VALUES (40, 'Zen Garden');"
                 "INSERT INTO keywords(id, keyword, is_productive) VALUES (400, 'zorblax', 1),"
                 " (401, 'quuxine', 1);"
                 "INSERT INTO category_keywords(category_id, keyword_id) VALUES (40, 400), (40, 401);");
  }
  // The rejection as the bridge sends it, with "ok" for an answer.
  std::string rejection(const std::string& name, const Json& args) {
    Result<Json> r = run_command(*t.app, name, args);
    return r ? "ok" : rejection_json(r.error()).dump();
  }
  TestApp t;
};

Json keyword_row(int64_t id, const std::string& text) {
  return {{"id", id},          {"keyword", text},           {"checkInTitle", true},
          {"checkInUrl", true}, {"checkInExecutableName", true}, {"isProductive", true},
          {"isDisabled", false}};
}

TEST_F(ErrorKinds, EachCommandFailureAnswersItsKindBesideTheText) {
  const std::string long_text(1025, 'z');
  struct Case {
    const char* what;
    const char* name;
    Json args;
    std::string expected;
  } cases[] = {
      {"a category name taken", "insert_category", {{"categoryName", "Zen Garden"}},
       R"({"err":"Execute returned results - did you mean to call query?","kind":"taken"})"},
      {"a category renamed to a taken name", "update_categories",
       {{"categories", {{{"id", 40}, {"name", "Code"}}}}},
       R"({"err":"UNIQUE constraint failed: categories.name","kind":"taken"})"},
      {"a keyword renamed to a taken text", "update_keywords",
       {{"keywords", {keyword_row(400, "quuxine")}}},
       R"({"err":"UNIQUE constraint failed: keywords.keyword","kind":"taken"})"},
      {"a missing keyword", "select_keyword_by_id", {{"keywordId", 999999}},
       R"({"err":"Query returned no rows","kind":"notFound"})"},
      {"a missing category", "select_category_by_id", {{"id", 999999}},
       R"({"err":"Query returned no rows","kind":"notFound"})"},
      {"an ill-typed argument", "select_keyword_by_id", {{"keywordId", "400"}},
       R"({"err":"invalid args `keywordId` for command `select_keyword_by_id`: invalid type: string \"400\", expected i64","kind":"invalid"})"},
      {"a limit below 1", "select_keyword_triggers_with_pagination",
       {{"keywordId", 400}, {"currentPage", 1}, {"limit", 0}},
       R"({"err":"limit must be 1 or more, got 0","kind":"invalid"})"},
      {"a fixed category", "delete_category", {{"categoryId", 1}},
       R"({"err":"The categories Uncategorized and Focus cannot be deleted","kind":"invalid"})"},
      {"a link that is not opened", "open_url", {{"url", "file:///etc/passwd"}},
       R"({"err":"Only http, https and mailto links can be opened","kind":"invalid"})"},
      {"a keyword too long", "update_keywords", {{"keywords", {keyword_row(400, long_text)}}},
       R"({"err":"A keyword must not be longer than 1024 bytes","kind":"invalid"})"},
      {"a blank category name", "insert_category", {{"categoryName", " \t"}},
       R"({"err":"A category name must not be empty or blank","kind":"blank"})"},
      {"a blank keyword text", "update_keywords", {{"keywords", {keyword_row(400, "  ")}}},
       R"({"err":"A keyword must not be empty or blank","kind":"blank"})"},
      {"an unknown command", "no_such_command", Json::object(),
       R"({"err":"Command no_such_command not found"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rejection(c.name, c.args), c.expected);
  }
  EXPECT_EQ(query_int(t.unlocked_connection(), "SELECT count(*) FROM keywords WHERE keyword = 'zorblax'"), 1);
}

TEST_F(ErrorKinds, ALockHeldPastTheBusyTimeOutIsBusy) {
  auto holder = db::Connection::open((t.app->data_dir / ".sqlite3").string());
  ASSERT_TRUE(holder.ok()) << holder.error_text();
  exec_or_fail(*holder, "BEGIN IMMEDIATE");
  t.unlocked_connection().set_busy_timeout(std::chrono::milliseconds(0));
  EXPECT_EQ(rejection("insert_category", {{"categoryName", "Koi Pond"}}),
            R"({"err":"database is locked","kind":"busy"})");
  exec_or_fail(*holder, "ROLLBACK");
  EXPECT_EQ(rejection("insert_category", {{"categoryName", "Koi Pond"}}), "ok");
}

// The wrapper's own refusal of a statement that yields a row reads like a
// taken category name but is none.
TEST_F(ErrorKinds, TheSameTextFromAnotherFailureIsPlain) {
  auto r = t.unlocked_connection().execute("SELECT 1");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(rejection_json(r.error()).dump(),
            R"({"err":"Execute returned results - did you mean to call query?"})");
}

}  // namespace
}  // namespace tamolu::commands
