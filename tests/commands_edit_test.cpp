// Catalogue edits: inserts, batch updates, disabling and deletes, with the
// matcher reloaded after each edit that changes what it knows.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "commands/commands.h"
#include "db/sqlite.h"
#include "matcher/matcher.h"
#include "support/test_support.h"

namespace tamolu {
namespace {

using commands::Args;
using commands::CommandBody;
using testing::exec_or_fail;
using testing::query_int;

// The first ids a fresh database hands out (seeded catalogue before them).
constexpr int64_t kFirstCategoryId = 25;
constexpr int64_t kFirstKeywordId = 310;

class EditCommands : public ::testing::Test {
 protected:
  Result<Json> run(CommandBody body, const std::string& name, const Json& args = Json::object()) {
    return body(*t.app, Args(name, args));
  }
  db::Connection& conn() { return t.unlocked_connection(); }
  int64_t count(const std::string& sql) { return query_int(conn(), sql); }

  Json keyword_args(int64_t category, const std::string& keyword) {
    return {{"categoryId", category},   {"keyword", keyword},     {"isProductive", true},
            {"submitted", false},       {"checkInTitle", true},   {"checkInUrl", false},
            {"checkInExecutableName", false}};
  }
  int64_t new_category(const std::string& name) {
    auto r = run(commands::insert_category, "insert_category", {{"categoryName", name}});
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error_text());
    return r.ok() ? r->get<int64_t>() : -1;
  }
  int64_t new_keyword(int64_t category, const std::string& keyword) {
    auto r = run(commands::insert_category_keyword, "insert_category_keyword",
                 keyword_args(category, keyword));
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error_text());
    return r.ok() ? r->get<int64_t>() : -1;
  }

  // What the live matcher picks for a window title.
  std::optional<matcher::KeywordEntry> match_title(const std::string& title) {
    std::optional<std::string> text = title;
    auto searcher = t.app->state->title_matcher.read();
    auto entries = t.app->state->keyword_entries.read();
    return matcher::choose_keyword({{&text, &*searcher}}, *entries);
  }

  testing::TestApp t;
};

void expect_error(const Result<Json>& r, const std::string& text) {
  ASSERT_FALSE(r.ok()) << r->dump();
  EXPECT_EQ(r.error_text(), text);
}

void expect_null(const Result<Json>& r) {
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_TRUE(r->is_null()) << r->dump();
}

TEST_F(EditCommands, InsertCategoryAnswersNewIdsAndRefusesAnExistingName) {
  EXPECT_EQ(new_category("Zen Garden"), kFirstCategoryId);
  expect_error(run(commands::insert_category, "insert_category", {{"categoryName", "Zen Garden"}}),
               "Execute returned results - did you mean to call query?");
  EXPECT_EQ(count("SELECT count(*) FROM categories WHERE name = 'Zen Garden'"), 1);
  // Names are compared exactly: another letter case is another category.
  EXPECT_EQ(new_category("zen garden"), kFirstCategoryId + 1);
  // Ids are never reused, even after the newest category is deleted.
  expect_null(run(commands::delete_category, "delete_category",
                  {{"categoryId", kFirstCategoryId + 1}}));
  EXPECT_EQ(new_category("Koi Pond"), kFirstCategoryId + 2);

  expect_error(run(commands::insert_category, "insert_category", {{"name", "x"}}),
               "invalid args `categoryName` for command `insert_category`: command "
               "insert_category missing required key categoryName");
}

TEST_F(EditCommands, InsertCategoryKeywordStoresLinksAndRebuildsTheMatcher) {
  int64_t category = new_category("Zen Garden");
  EXPECT_FALSE(match_title("qq zorblax vv"));
  EXPECT_EQ(new_keyword(category, "Zorblax"), kFirstKeywordId);

  auto hit = match_title("qq zorblax vv");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->id, kFirstKeywordId);
  EXPECT_EQ(hit->is_productive, true);
  ASSERT_EQ(hit->categories.size(), 1u);
  EXPECT_EQ(hit->categories[0], (std::pair<int64_t, std::string>(category, "Zen Garden")));
  EXPECT_EQ(count("SELECT count(*) FROM keywords WHERE keyword = 'Zorblax' AND is_productive = 1 "
                  "AND check_in_title = 1 AND check_in_url = 0 AND check_in_executable_name = 0 "
                  "AND submitted = 0 AND is_disabled = 0"),
            1);

  // The same keyword again: same id, still one link.
  EXPECT_EQ(new_keyword(category, "Zorblax"), kFirstKeywordId);
  EXPECT_EQ(count("SELECT count(*) FROM category_keywords WHERE keyword_id = 310"), 1);
}

TEST_F(EditCommands, InsertCategoryKeywordKeepsAnExistingKeywordAsItIs) {
  int64_t first = new_category("Zen Garden");
  int64_t second = new_category("Koi Pond");
  new_keyword(first, "Zorblax");
  exec_or_fail(conn(), "UPDATE keywords SET is_disabled = 1, submitted = 1 WHERE id = 310");

  Json args = keyword_args(second, "Zorblax");
  args["isProductive"] = false;
  args["checkInUrl"] = true;
  args["submitted"] = false;
  auto r = run(commands::insert_category_keyword, "insert_category_keyword", args);
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(*r, Json(kFirstKeywordId));
  EXPECT_EQ(count("SELECT count(*) FROM keywords WHERE id = 310 AND is_productive = 1 AND "
                  "check_in_url = 0 AND submitted = 1 AND is_disabled = 1"),
            1);
  EXPECT_EQ(count("SELECT count(*) FROM category_keywords WHERE keyword_id = 310"), 2);

  // Another letter case is another keyword; a missing isProductive is neutral.
  args = keyword_args(second, "zorblax");
  args.erase("isProductive");
  r = run(commands::insert_category_keyword, "insert_category_keyword", args);
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(*r, Json(kFirstKeywordId + 1));
  EXPECT_EQ(count("SELECT count(*) FROM keywords WHERE id = 311 AND is_productive IS NULL"), 1);
}

TEST_F(EditCommands, InsertCategoryKeywordRefusesBadInputAndStoresNothing) {
  int64_t keywords = count("SELECT count(*) FROM keywords");
  // A category that does not exist fails the link; the new keyword does not
  // stay behind without a category.
  expect_error(run(commands::insert_category_keyword, "insert_category_keyword",
                   keyword_args(9999, "Zorblax")),
               "FOREIGN KEY constraint failed");
  expect_error(run(commands::insert_category_keyword, "insert_category_keyword",
                   keyword_args(3, "")),
               "A keyword must not be empty or blank");
  Json missing = keyword_args(3, "Zorblax");
  missing.erase("submitted");
  expect_error(run(commands::insert_category_keyword, "insert_category_keyword", missing),
               "invalid args `submitted` for command `insert_category_keyword`: command "
               "insert_category_keyword missing required key submitted");
  EXPECT_EQ(count("SELECT count(*) FROM keywords"), keywords);
  EXPECT_FALSE(conn().in_transaction());
  EXPECT_FALSE(match_title("zorblax"));
}

TEST_F(EditCommands, InsertCategoryKeywordByIdLinksAndRebuilds) {
  int64_t first = new_category("Zen Garden");
  int64_t second = new_category("Koi Pond");
  int64_t keyword = new_keyword(first, "Zorblax");
  Json args = {{"categoryId", second}, {"keywordId", keyword}};
  for (int i = 0; i < 2; ++i)  // a link that exists already is no error
    expect_null(run(commands::insert_category_keyword_by_id, "insert_category_keyword_by_id", args));
  auto hit = match_title("zorblax");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->categories.size(), 2u);

  expect_error(run(commands::insert_category_keyword_by_id, "insert_category_keyword_by_id",
                   {{"categoryId", second}, {"keywordId", 99999}}),
               "FOREIGN KEY constraint failed");
}

TEST_F(EditCommands, UpdateCategoriesRenamesAndRollsBackWholly) {
  int64_t first = new_category("Zen Garden");
  int64_t second = new_category("Koi Pond");
  new_keyword(first, "Zorblax");

  expect_null(run(commands::update_categories, "update_categories",
                  {{"categories", {{{"id", first}, {"name", "Study"}}, {{"id", 4242}, {"name", "x"}}}}}));
  EXPECT_EQ(match_title("zorblax")->categories[0].second, "Study");

  // Swapping two names meets the other's unchanged name: nothing is stored,
  // not even the element before the failing one.
  struct Case {
    Json list;
    std::string error;
  } cases[] = {
      {{{{"id", first}, {"name", "Koi Pond"}}, {{"id", second}, {"name", "Study"}}},
       "UNIQUE constraint failed: categories.name"},
      {{{{"id", second}, {"name", "Other"}}, {{"id", 0}, {"name", "Nothing"}}},
       "The categories Uncategorized and Focus cannot be renamed"},
      {{{{"id", second}, {"name", "Other"}}, {{"id", 1}, {"name", "Deep work"}}},
       "The categories Uncategorized and Focus cannot be renamed"},
      {{{{"id", second}, {"name", "Other"}}, {{"id", first}}},
       "invalid args `categories` for command `update_categories`: missing field `name`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list.dump());
    expect_error(run(commands::update_categories, "update_categories", {{"categories", c.list}}),
                 c.error);
    EXPECT_EQ(count("SELECT count(*) FROM categories WHERE (id = " + std::to_string(first) +
                    " AND name = 'Study') OR (id = " + std::to_string(second) +
                    " AND name = 'Koi Pond')"),
              2);
    EXPECT_EQ(count("SELECT count(*) FROM categories WHERE (id = 0 AND name = 'Uncategorized') OR "
                    "(id = 1 AND name = 'Focus')"),
              2);
    EXPECT_FALSE(conn().in_transaction());
  }

  // An empty list is an empty transaction; the later of two equal ids wins.
  expect_null(run(commands::update_categories, "update_categories", {{"categories", Json::array()}}));
  expect_null(run(commands::update_categories, "update_categories",
                  {{"categories", {{{"id", second}, {"name", "A"}}, {{"id", second}, {"name", "B"}}}}}));
  EXPECT_EQ(count("SELECT count(*) FROM categories WHERE id = " + std::to_string(second) +
                  " AND name = 'B'"),
            1);
}

TEST_F(EditCommands, UpdateKeywordsStoresEachColumnFromItsOwnField) {
  int64_t category = new_category("Zen Garden");
  int64_t keyword = new_keyword(category, "Zorblax");
  exec_or_fail(conn(), "UPDATE keywords SET submitted = 1 WHERE id = 310");

  Json row = {{"id", keyword},         {"keyword", "Quuxine"},
              {"checkInTitle", false}, {"checkInUrl", true},
              {"checkInExecutableName", false}, {"isProductive", nullptr},
              {"isDisabled", false}};
  expect_null(run(commands::update_keywords, "update_keywords", {{"keywords", {row}}}));
  EXPECT_EQ(count("SELECT count(*) FROM keywords WHERE id = 310 AND keyword = 'Quuxine' AND "
                  "check_in_title = 0 AND check_in_url = 1 AND check_in_executable_name = 0 AND "
                  "is_productive IS NULL AND is_disabled = 0 AND submitted = 1"),
            1);
  // The matcher follows: the title no longer holds it, the url does.
  EXPECT_FALSE(match_title("quuxine"));
  {
    std::optional<std::string> url = "https://quuxine.example";
    auto searcher = t.app->state->url_matcher.read();
    auto entries = t.app->state->keyword_entries.read();
    auto hit = matcher::choose_keyword({{&url, &*searcher}}, *entries);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, keyword);
    EXPECT_EQ(hit->is_productive, std::nullopt);
  }

  // Disabling through the update takes it out of the matcher; enabling again
  // brings it back.
  row["checkInTitle"] = true;
  row["isDisabled"] = true;
  expect_null(run(commands::update_keywords, "update_keywords", {{"keywords", {row}}}));
  EXPECT_FALSE(match_title("quuxine"));
  row["isDisabled"] = false;
  expect_null(run(commands::update_keywords, "update_keywords", {{"keywords", {row}}}));
  EXPECT_TRUE(match_title("quuxine"));
}

TEST_F(EditCommands, UpdateKeywordsRollsBackTheWholeListOnABadRow) {
  int64_t category = new_category("Zen Garden");
  int64_t first = new_keyword(category, "Zorblax");
  int64_t second = new_keyword(category, "Quuxine");
  auto row = [](int64_t id, const std::string& text) {
    return Json{{"id", id},           {"keyword", text},       {"checkInTitle", true},
                {"checkInUrl", true}, {"checkInExecutableName", true}, {"isProductive", false},
                {"isDisabled", false}};
  };
  struct Case {
    Json list;
    std::string error;
  } cases[] = {
      {{row(first, "Renamed"), row(second, "Renamed")}, "UNIQUE constraint failed: keywords.keyword"},
      {{row(first, "Renamed"), row(second, "")}, "A keyword must not be empty or blank"},
      {{row(first, "Renamed"), Json{{"id", second}, {"keyword", "x"}}},
       "invalid args `keywords` for command `update_keywords`: missing field `checkInTitle`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list.dump());
    expect_error(run(commands::update_keywords, "update_keywords", {{"keywords", c.list}}), c.error);
    EXPECT_EQ(count("SELECT count(*) FROM keywords WHERE (id = 310 AND keyword = 'Zorblax' AND "
                    "is_productive = 1) OR (id = 311 AND keyword = 'Quuxine')"),
              2);
    EXPECT_FALSE(conn().in_transaction());
  }
  EXPECT_TRUE(match_title("zorblax"));
}

TEST_F(EditCommands, DisableKeywordTakesItOutOfMatchingOnly) {
  int64_t category = new_category("Zen Garden");
  int64_t keyword = new_keyword(category, "Zorblax");
  for (int i = 0; i < 2; ++i)  // already disabled: still null
    expect_null(run(commands::disable_keyword, "disable_keyword", {{"keywordId", keyword}}));
  EXPECT_FALSE(match_title("zorblax"));
  EXPECT_EQ(count("SELECT is_disabled FROM keywords WHERE id = 310"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM category_keywords WHERE keyword_id = 310"), 1);
  expect_null(run(commands::disable_keyword, "disable_keyword", {{"keywordId", 99999}}));
  expect_error(run(commands::disable_keyword, "disable_keyword", {{"keywordId", "310"}}),
               "invalid args `keywordId` for command `disable_keyword`: invalid type: string "
               "\"310\", expected i64");
}

TEST_F(EditCommands, DeleteCategoryKeywordUnlinksAndKeepsTheKeyword) {
  int64_t category = new_category("Zen Garden");
  int64_t keyword = new_keyword(category, "Zorblax");
  Json args = {{"categoryId", category}, {"keywordId", keyword}};
  expect_null(run(commands::delete_category_keyword, "delete_category_keyword", args));
  expect_null(run(commands::delete_category_keyword, "delete_category_keyword", args));
  EXPECT_EQ(count("SELECT count(*) FROM category_keywords WHERE keyword_id = 310"), 0);
  auto hit = match_title("zorblax");
  ASSERT_TRUE(hit);  // still enabled, now without a category
  EXPECT_TRUE(hit->categories.empty());
}

TEST_F(EditCommands, DeleteCategoryCascadesAndProtectsTheFixedOnes) {
  int64_t category = new_category("Zen Garden");
  int64_t keyword = new_keyword(category, "Zorblax");
  exec_or_fail(conn(),
               "INSERT INTO triggers(id, title, executable_name, date_from, date_to) VALUES "
               "(1, 'zorblax', 'app', '2024-05-01 09:00:00+00:00', '2024-05-01 09:00:10+00:00');"
               "INSERT INTO trigger_keywords(keyword_id, trigger_id) VALUES (310, 1);"
               "INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created) "
               "VALUES (310, 10, '2024-05-01');"
               "INSERT INTO daily_category_reports(category_id, seconds, date_created) VALUES "
               "(25, 10, '2024-05-01'), (0, 5, '2024-05-01'), (1, 7, '2024-05-01');");

  expect_null(run(commands::delete_category, "delete_category", {{"categoryId", category}}));
  EXPECT_EQ(count("SELECT count(*) FROM categories WHERE id = 25"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM category_keywords WHERE category_id = 25"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM daily_category_reports WHERE category_id = 25"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM keywords WHERE id = 310"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM trigger_keywords WHERE keyword_id = 310"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM daily_keyword_reports WHERE keyword_id = 310"), 1);
  auto hit = match_title("zorblax");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->id, keyword);
  EXPECT_TRUE(hit->categories.empty());
  expect_null(run(commands::delete_category, "delete_category", {{"categoryId", 4242}}));

  for (int64_t fixed : {0, 1}) {
    expect_error(run(commands::delete_category, "delete_category", {{"categoryId", fixed}}),
                 "The categories Uncategorized and Focus cannot be deleted");
  }
  EXPECT_EQ(count("SELECT count(*) FROM categories WHERE id IN (0, 1)"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM daily_category_reports WHERE category_id IN (0, 1)"), 2);
}

// Every command that stores a keyword text refuses a blank one and one past
// the length bound, before it touches the database; texts at the bound, or
// with blanks around a word, are stored exactly as given.
TEST_F(EditCommands, KeywordTextsAreBoundedAndNeverBlank) {
  int64_t category = new_category("Zen Garden");
  int64_t existing = new_keyword(category, "Zorblax");
  const std::string blank = "A keyword must not be empty or blank";
  const std::string too_long = "A keyword must not be longer than 1024 bytes";
  struct Case {
    std::string text;
    std::string error;  // empty: stored
  } cases[] = {
      {"", blank},
      {"   ", blank},
      {" \t\r\n", blank},
      {std::string(1024, 'q'), ""},
      {std::string(1023, 'q') + "\xc3\xa9", too_long},  // 1025 bytes, 1024 letters
      {std::string(1025, 'q'), too_long},
      {std::string(1 << 20, 'q'), too_long},
      {std::string(1 << 20, ' '), too_long},
      {"  Quuxine ", ""},
  };
  auto update_row = [&](const std::string& text) {
    return Json{{"id", existing},     {"keyword", text},        {"checkInTitle", true},
                {"checkInUrl", true}, {"checkInExecutableName", true}, {"isProductive", false},
                {"isDisabled", false}};
  };
  auto stored_text = [&] {
    return testing::query_rows(conn(), "SELECT keyword FROM keywords WHERE id = ?1", existing);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20) + " (" + std::to_string(c.text.size()) + " bytes)");
    int64_t keywords = count("SELECT count(*) FROM keywords");
    std::string before = stored_text();
    // The update renames the existing keyword; the insert then finds it by
    // that text and links it again.
    auto updated = run(commands::update_keywords, "update_keywords",
                       {{"keywords", {update_row(c.text)}}});
    auto inserted = run(commands::insert_category_keyword, "insert_category_keyword",
                        keyword_args(category, c.text));
    if (c.error.empty()) {
      ASSERT_TRUE(updated.ok()) << updated.error_text();
      ASSERT_TRUE(inserted.ok()) << inserted.error_text();
      EXPECT_EQ(*inserted, Json(existing));
      EXPECT_EQ(stored_text(), c.text);
    } else {
      expect_error(updated, c.error);
      expect_error(inserted, c.error);
      EXPECT_EQ(stored_text(), before);
    }
    EXPECT_EQ(count("SELECT count(*) FROM keywords"), keywords);
    EXPECT_FALSE(conn().in_transaction());
  }
}

// Both commands that store a category name refuse one that is blank once
// trimmed, before they touch the database; a name with blanks around a word
// is stored exactly as given.
TEST_F(EditCommands, CategoryNamesAreNeverBlank) {
  int64_t existing = new_category("Zen Garden");
  const std::string blank = "A category name must not be empty or blank";
  struct Case {
    std::string name;
    std::string error;  // empty: stored
  } cases[] = {
      {"", blank},
      {"   ", blank},
      {" \t\r\n", blank},
      {"  Quuxine ", ""},
  };
  auto stored_name = [&] {
    return testing::query_rows(conn(), "SELECT name FROM categories WHERE id = ?1", existing);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.name + "\"");
    int64_t categories = count("SELECT count(*) FROM categories");
    std::string before = stored_name();
    auto inserted = run(commands::insert_category, "insert_category", {{"categoryName", c.name}});
    // The rename adds a tab: a blank name stays blank, and a stored one
    // differs from the name just inserted.
    const std::string renamed = c.name + "\t";
    auto updated = run(commands::update_categories, "update_categories",
                       {{"categories", {{{"id", existing}, {"name", renamed}}}}});
    if (c.error.empty()) {
      ASSERT_TRUE(inserted.ok()) << inserted.error_text();
      ASSERT_TRUE(updated.ok()) << updated.error_text();
      EXPECT_EQ(testing::query_rows(conn(), "SELECT name FROM categories WHERE id = ?1",
                                   inserted->get<int64_t>()),
                c.name);
      EXPECT_EQ(stored_name(), renamed);
      EXPECT_EQ(count("SELECT count(*) FROM categories"), categories + 1);
    } else {
      expect_error(inserted, c.error);
      expect_error(updated, c.error);
      EXPECT_EQ(count("SELECT count(*) FROM categories"), categories);
      EXPECT_EQ(stored_name(), before);
    }
    EXPECT_FALSE(conn().in_transaction());
  }
}

// Stands in for the connection's busy time-out and tells the test when a
// command has begun to wait on a lock held elsewhere. It waits like the
// time-out does (in short naps, giving up after 5 s); a command that fails
// at once never calls it.
struct BusyWatch {
  std::mutex mutex;
  std::condition_variable changed;
  bool waiting = false;
  bool finished = false;

  static int on_busy(void* self, int count) {
    auto* watch = static_cast<BusyWatch*>(self);
    {
      std::lock_guard<std::mutex> lock(watch->mutex);
      watch->waiting = true;
    }
    watch->changed.notify_all();
    if (count >= 5000) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
  }
  void finish() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      finished = true;
    }
    changed.notify_all();
  }
  // True once the command waits; false when it ended without waiting.
  bool wait_until_waiting_or_finished() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return waiting || finished; });
    return waiting;
  }
};

TEST_F(EditCommands, EveryWriteWaitsOutALockHeldByAnotherProgram) {
  int64_t category = new_category("Zen Garden");
  int64_t keyword = new_keyword(category, "Zorblax");
  int64_t other = new_keyword(category, "Quuxine");
  exec_or_fail(conn(),
               "INSERT INTO triggers(id, title, executable_name, date_from, date_to) VALUES "
               "(1, 'zorblax', 'app', '2024-05-01 09:00:00+00:00', '2024-05-01 09:00:10+00:00');"
               "INSERT INTO trigger_keywords VALUES (310, 1);");
  EXPECT_EQ(count("PRAGMA busy_timeout"), 5000);
  Json keyword_row = {{"id", keyword},     {"keyword", "Zorblax"},        {"checkInTitle", true},
                      {"checkInUrl", true}, {"checkInExecutableName", true}, {"isProductive", true},
                      {"isDisabled", false}};
  struct Case {
    CommandBody body;
    const char* name;
    Json args;
  } cases[] = {
      {commands::insert_category, "insert_category", {{"categoryName", "Koi Pond"}}},
      {commands::insert_category_keyword, "insert_category_keyword", keyword_args(category, "Frobnitz")},
      {commands::insert_category_keyword, "insert_category_keyword", keyword_args(3, "Zorblax")},
      {commands::insert_category_keyword_by_id, "insert_category_keyword_by_id",
       {{"categoryId", 4}, {"keywordId", keyword}}},
      {commands::update_categories, "update_categories",
       {{"categories", {{{"id", category}, {"name", "Zen"}}}}}},
      {commands::update_keywords, "update_keywords", {{"keywords", {keyword_row}}}},
      {commands::match_past_triggers, "match_past_triggers", Json::object()},
      {commands::disable_keyword, "disable_keyword", {{"keywordId", other}}},
      {commands::delete_category_keyword, "delete_category_keyword",
       {{"categoryId", 4}, {"keywordId", keyword}}},
      {commands::delete_all_trigger_keywords_by_keyword_id,
       "delete_all_trigger_keywords_by_keyword_id", {{"keywordId", keyword}}},
      {commands::delete_category, "delete_category", {{"categoryId", category}}},
      {commands::delete_all_uncategorized_triggers, "delete_all_uncategorized_triggers",
       Json::object()},
      {commands::delete_all_data, "delete_all_data", Json::object()},
  };
  auto holder = db::Connection::open((t.app->data_dir / ".sqlite3").string());
  ASSERT_TRUE(holder.ok()) << holder.error_text();
  sqlite3* live = conn().raw();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BusyWatch watch;
    sqlite3_busy_handler(live, &BusyWatch::on_busy, &watch);
    exec_or_fail(*holder, "BEGIN IMMEDIATE");
    auto running = std::async(std::launch::async, [&] {
      auto r = run(c.body, c.name, c.args);
      watch.finish();
      return r;
    });
    bool waited = watch.wait_until_waiting_or_finished();
    exec_or_fail(*holder, "ROLLBACK");
    auto r = running.get();
    sqlite3_busy_timeout(live, 5000);
    EXPECT_TRUE(waited);
    EXPECT_TRUE(r.ok()) << r.error_text();
    EXPECT_FALSE(conn().in_transaction());
  }
}

}  // namespace
}  // namespace tamolu
