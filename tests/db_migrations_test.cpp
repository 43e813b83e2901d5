// Building the migration list from a folder tree, the runner's all-or-nothing
// rule, and upgrades of files written at older schema versions.
#include "db/migrations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/database.h"
#include "support/test_support.h"

namespace tamolu::db {
namespace {

using testing::exec_or_fail;
using testing::query_int;

// ---------------------------------------------------------------- the list

EmbeddedEntry file(std::string path, std::string contents = "SELECT 1;") {
  EmbeddedEntry e;
  e.path = std::move(path);
  e.contents = std::move(contents);
  return e;
}

EmbeddedEntry folder(const std::string& name, std::vector<EmbeddedEntry> files) {
  EmbeddedEntry e;
  e.path = name;
  e.is_folder = true;
  e.entries = std::move(files);
  return e;
}

// A migration folder with just its up.sql.
EmbeddedEntry migration(const std::string& name) { return folder(name, {file(name + "/up.sql")}); }

std::vector<std::string> labels(const std::vector<Migration>& list) {
  std::vector<std::string> out;
  for (const auto& m : list) out.push_back(m.label);
  return out;
}

TEST(MigrationList, CompiledInTreeGivesTwentyOneMigrationsInIdOrder) {
  const auto& tree = embedded_migrations();
  // The tree is sorted as text, so "10-..." comes before "2-...".
  ASSERT_GE(tree.size(), 3u);
  EXPECT_EQ(tree[1].path.substr(0, 3), "10-");

  auto list = build_migration_list(tree);
  ASSERT_TRUE(list.ok()) << list.error_text();
  EXPECT_EQ(labels(*list), (std::vector<std::string>{
                               "1-init",
                               "2-add_categories_and_keywords",
                               "3-modify_documenting_category_and_keywords",
                               "4-make_category_and_keyword_foreign_keys_cascade",
                               "5-create_focus_triggers_table",
                               "6-add_docs_keyword",
                               "7-add_keywords",
                               "8-add_finder_keyword_to_utility",
                               "9-add_productivity_field_to_keywords",
                               "10-add_autoincrement_to_categories_primary_key_fix",
                               "11-remove-browsers",
                               "12-add_data_collection_table",
                               "13-fix_autoincrement_missing_from_data_collection",
                               "14-add_social_keyword",
                               "15-remove_empty_triggers",
                               "16-add_sql_keyword",
                               "17-add_submitted_column_to_keywords",
                               "18-add_panic_table",
                               "19-make-separate-table-for-uncategorized-triggers",
                               "20-add-uncategorized-and-focus-back",
                               "21-remove_code_keyword",
                           }));
  EXPECT_EQ(static_cast<int64_t>(list->size()), kSchemaVersion);
  for (const auto& m : *list) {
    EXPECT_FALSE(m.up.empty()) << m.label;
    EXPECT_TRUE(m.down.empty()) << m.label;
    EXPECT_FALSE(m.foreign_key_check) << m.label;
  }
}

struct TreeCase {
  const char* what;
  std::vector<EmbeddedEntry> root;
  std::vector<std::string> labels;  // when the build succeeds
  std::string error;                // when it fails
};

TEST(MigrationList, BuildsOrRefusesTrees) {
  const std::string bad_utf8 = "SELECT '\xC3\x28';";
  const std::vector<TreeCase> cases = {
      {"ids decide the order", {migration("2-b"), migration("1-a")}, {"1-a", "2-b"}, ""},
      {"a gap", {migration("1-a"), migration("2-b"), migration("4-c")}, {},
       "Migration ids must be consecutive numbers"},
      {"a single folder that is not 1", {migration("2-a")}, {}, "Migration ids must be consecutive numbers"},
      {"two folders with id 1", {migration("1-a"), migration("1-b")}, {},
       "Multiple migrations detected for migration id: 1"},
      {"leading zeros and plus", {migration("01-a"), migration("+2-b")}, {"01-a", "+2-b"}, ""},
      {"id 0", {migration("0-a")}, {}, "0-a has an incorrect migration id: migration id cannot be 0"},
      {"no dash", {migration("7")}, {}, "Could not extract migration id from file name 7"},
      {"no folders", {file(".DS_Store", std::string("\0\1", 2))}, {}, "Directory does not contain any migration files"},
      {"empty root", {}, {}, "Directory does not contain any migration files"},
      {"no up.sql", {folder("1-a", {file("1-a/notes.txt")})}, {},
       "Missing upward migration file for migration 1-a"},
      {"xup.sql does not count", {folder("1-a", {file("1-a/xup.sql")})}, {},
       "Missing upward migration file for migration 1-a"},
      {"root files and other files are ignored",
       {file(".DS_Store", "\xff\xfe"), folder("1-a", {file("1-a/README", "\xff"), file("1-a/up.sql")})},
       {"1-a"}, ""},
      {"up.sql not UTF-8", {folder("1-a", {file("1-a/up.sql", bad_utf8)})}, {},
       "Could not load contents from 1-a/up.sql"},
      {"down.sql not UTF-8", {folder("1-a", {file("1-a/down.sql", bad_utf8), file("1-a/up.sql")})}, {},
       "Could not load contents from 1-a/down.sql"},
      {"folder name not UTF-8", {migration("1-\xff")}, {}, "Could not extract file name from \"1-\xff\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = build_migration_list(c.root);
    if (c.error.empty()) {
      ASSERT_TRUE(list.ok()) << list.error_text();
      EXPECT_EQ(labels(*list), c.labels);
    } else {
      ASSERT_FALSE(list.ok());
      EXPECT_EQ(list.error_text(), c.error);
    }
  }
}

TEST(MigrationList, IdThatIsNoNumberNamesTheFolder) {
  for (const char* name : {"a-1", "-a", "1a-b", "99999999999999999999-a"}) {
    auto list = build_migration_list({migration(name)});
    ASSERT_FALSE(list.ok()) << name;
    EXPECT_NE(list.error_text().find(name), std::string::npos) << list.error_text();
  }
}

TEST(MigrationList, CarriesUpAndDownScripts) {
  auto list = build_migration_list(
      {folder("1-a", {file("1-a/down.sql", "DROP TABLE t;"), file("1-a/up.sql", "CREATE TABLE t(x);")})});
  ASSERT_TRUE(list.ok()) << list.error_text();
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].up, "CREATE TABLE t(x);");
  EXPECT_EQ((*list)[0].down, "DROP TABLE t;");
}

// ---------------------------------------------------------------- upgrades

const std::vector<Migration>& full_list() {
  static const std::vector<Migration> list = [] {
    auto l = build_migration_list(embedded_migrations());
    EXPECT_TRUE(l.ok());
    return l.ok() ? *l : std::vector<Migration>{};
  }();
  return list;
}

// A database file in a temporary folder, brought to a chosen version by the
// first migrations of the list, as an older build would have left it.
class Upgrade : public ::testing::Test {
 protected:
  void at_version(size_t n, const std::string& file_name = ".sqlite3") {
    auto c = Connection::open((dir_.path() / file_name).string());
    ASSERT_TRUE(c.ok()) << c.error_text();
    conn_ = std::move(c).value();
    std::vector<Migration> prefix(full_list().begin(), full_list().begin() + static_cast<long>(n));
    auto s = run_migrations(conn_, prefix);
    ASSERT_TRUE(s.ok()) << s.error_text();
    ASSERT_EQ(version(), static_cast<int64_t>(n));
  }
  // What a start of the current build does to the file.
  Status upgrade() { return upgrade_with(full_list()); }
  Status upgrade_with(const std::vector<Migration>& list) { return prepare_database(conn_, list); }

  int64_t version() { return query_int(conn_, "PRAGMA user_version"); }
  int64_t count(const std::string& sql) { return query_int(conn_, "SELECT COUNT(*) FROM " + sql); }
  void exec(const std::string& sql) { exec_or_fail(conn_, sql); }
  template <class... Args>
  std::string rows(const std::string& sql, const Args&... args) {
    return testing::query_rows(conn_, sql, args...);
  }
  std::string keyword_categories(const std::string& keyword) {
    return rows("SELECT categories.name FROM category_keywords JOIN keywords ON keywords.id = keyword_id "
                "JOIN categories ON categories.id = category_id WHERE keyword = ? ORDER BY categories.name",
                keyword);
  }

  testing::TempDir dir_;
  Connection conn_;
};

TEST_F(Upgrade, FromOneReusesUserKeywordsAndEmptiesRowOne) {
  at_version(1);
  exec(R"sql(
    INSERT INTO keywords(id, keyword, check_in_title, check_in_url, check_in_executable_name)
      VALUES (500, 'Slack', 0, 0, 1), (501, 'spotify', 1, 0, 0), (502, 'Code', 1, 1, 1);
    INSERT INTO categories(id, name) VALUES (40, 'Mine');
    INSERT INTO category_keywords VALUES (1, 500), (40, 501);
    INSERT INTO triggers(id, executable_name, date_from, date_to) VALUES (7, 'code', 'a', 'b');
    INSERT INTO trigger_keywords VALUES (502, 7), (500, 7);
    INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created) VALUES (502, 30, '2024-01-02'), (500, 5, '2024-01-02');
    INSERT INTO daily_category_reports(category_id, seconds, date_created)
      VALUES (0, 10, '2024-01-02'), (1, 20, '2024-01-02'), (40, 30, '2024-01-02');
  )sql");
  ASSERT_TRUE(upgrade().ok());
  EXPECT_EQ(version(), 21);

  // The exact text is reused with its own id and flags and gains its link.
  EXPECT_EQ(rows("SELECT id, check_in_title, check_in_url, check_in_executable_name FROM keywords "
                 "WHERE keyword = 'Slack'"),
            "500|0|0|1");
  EXPECT_EQ(keyword_categories("Slack"), "Messaging");
  // Another letter case is another keyword: the seed goes in beside it.
  EXPECT_EQ(rows("SELECT id, check_in_title, check_in_url, check_in_executable_name FROM keywords "
                 "WHERE keyword = 'spotify'"),
            "501|1|0|0");
  EXPECT_EQ(keyword_categories("spotify"), "Mine");
  EXPECT_EQ(keyword_categories("Spotify"), "Music,Personal");

  // Row 1 ("Idle") went with its links and totals; "Focus" starts empty.
  EXPECT_EQ(rows("SELECT id, name FROM categories WHERE id IN (0, 1) ORDER BY id"), "0|Uncategorized,1|Focus");
  EXPECT_EQ(count("category_keywords WHERE category_id = 1"), 0);
  EXPECT_EQ(rows("SELECT category_id, seconds FROM daily_category_reports ORDER BY category_id"), "0|10,40|30");

  // The user's "Code" went with its matches and totals; the category stays.
  EXPECT_EQ(count("keywords WHERE keyword = 'Code'"), 0);
  EXPECT_EQ(rows("SELECT keyword_id FROM trigger_keywords"), "500");
  EXPECT_EQ(rows("SELECT keyword_id FROM daily_keyword_reports"), "500");
  EXPECT_EQ(count("categories WHERE name = 'Code'"), 1);
  EXPECT_EQ(count("triggers"), 1);
}

TEST_F(Upgrade, AnotherFocusMakesMigrationFiveFailAndLeavesTheFile) {
  at_version(4);
  exec("INSERT INTO categories(id, name, is_productive) VALUES (30, 'Focus', NULL);"
       "INSERT INTO category_keywords VALUES (1, 11);");
  const std::string before = rows("SELECT * FROM categories ORDER BY id") + rows("SELECT * FROM category_keywords");

  auto s = upgrade();
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error_text().find("UNIQUE"), std::string::npos) << s.error_text();
  EXPECT_EQ(version(), 4);
  EXPECT_EQ(rows("SELECT * FROM categories ORDER BY id") + rows("SELECT * FROM category_keywords"), before);
  EXPECT_EQ(rows("SELECT name FROM categories WHERE id = 1"), "Idle");
  EXPECT_EQ(count("sqlite_master WHERE name = 'focused_triggers'"), 0);
  EXPECT_FALSE(conn_.in_transaction());
}

TEST_F(Upgrade, FromEightKeywordsTakeProductivityFromTheirCategories) {
  at_version(8);
  exec(R"sql(
    INSERT INTO categories(id, name, is_productive) VALUES (40, 'P', 1), (41, 'U', 0), (42, 'N', NULL);
    INSERT INTO keywords(id, keyword) VALUES (600, 'both'), (601, 'unproductive only'),
      (602, 'neutral only'), (603, 'no category'), (604, 'missing category');
    INSERT INTO category_keywords VALUES (41, 600), (40, 600), (41, 601), (42, 602), (999, 604);
    INSERT INTO daily_category_reports(category_id, seconds, date_created) VALUES (40, 12, '2024-03-01');
  )sql");
  ASSERT_TRUE(upgrade().ok());

  EXPECT_EQ(rows("SELECT keyword, is_productive FROM keywords WHERE id BETWEEN 600 AND 604 ORDER BY id"),
            "both|1,unproductive only|0,neutral only|NULL,no category|NULL,missing category|NULL");
  // The category rebuilds keep ids, links and totals: nothing cascaded.
  EXPECT_EQ(rows("SELECT id, name FROM categories WHERE id >= 40 ORDER BY id"), "40|P,41|U,42|N");
  EXPECT_EQ(count("category_keywords WHERE keyword_id BETWEEN 600 AND 604"), 5);
  EXPECT_EQ(rows("SELECT category_id, seconds FROM daily_category_reports"), "40|12");
  EXPECT_EQ(count("pragma_table_info('categories') WHERE name = 'is_productive'"), 0);
}

TEST_F(Upgrade, FromNineTwoCategoriesOfOneNameMakeMigrationTenFail) {
  at_version(9);
  exec("INSERT INTO categories(id, name) VALUES (40, 'Twice'), (41, 'Twice');");
  ASSERT_FALSE(upgrade().ok());
  EXPECT_EQ(version(), 9);
  EXPECT_EQ(count("categories WHERE name = 'Twice'"), 2);
  EXPECT_EQ(count("sqlite_master WHERE name = 'categories_temp'"), 0);
}

TEST_F(Upgrade, FromNineCategoryIdsAreKeptAndNeverGivenAgain) {
  at_version(9);
  exec("INSERT INTO categories(id, name) VALUES (40, 'Mine');");
  ASSERT_TRUE(upgrade().ok());
  exec("DELETE FROM categories WHERE id = 40;");
  // Migration 10 starts the sequence at 40; migration 16's ignored insert
  // still uses up 41.
  ASSERT_TRUE(conn_.execute("INSERT INTO categories(name) VALUES ('Next')").ok());
  EXPECT_EQ(conn_.last_insert_rowid(), 42);
}

TEST_F(Upgrade, FromTenBrowsingGoesWithEverythingThatRefersToIt) {
  at_version(10);
  exec(R"sql(
    INSERT INTO keywords(id, keyword) VALUES (700, 'Opera'), (701, 'Kept');
    INSERT INTO category_keywords VALUES (2, 700), (15, 700), (15, 701);
    INSERT INTO triggers(id, executable_name, date_from, date_to) VALUES (1, 'opera', 'a', 'b'), (2, 'kept', 'a', 'b');
    INSERT INTO trigger_keywords VALUES (700, 1), (1, 1), (701, 2);
    INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created)
      VALUES (700, 5, '2024-01-01'), (1, 6, '2024-01-01'), (701, 7, '2024-01-01');
    INSERT INTO daily_category_reports(category_id, seconds, date_created)
      VALUES (2, 8, '2024-01-01'), (15, 9, '2024-01-01');
  )sql");
  ASSERT_TRUE(upgrade().ok());

  EXPECT_EQ(count("categories WHERE id = 2 OR name = 'Browsing'"), 0);
  EXPECT_EQ(count("keywords WHERE id <= 10 OR id = 700"), 0);
  EXPECT_EQ(count("category_keywords WHERE category_id = 2 OR keyword_id <= 10 OR keyword_id = 700"), 0);
  EXPECT_EQ(rows("SELECT keyword_id, trigger_id FROM trigger_keywords"), "701|2");
  EXPECT_EQ(rows("SELECT keyword_id, seconds FROM daily_keyword_reports"), "701|7");
  EXPECT_EQ(rows("SELECT category_id, seconds FROM daily_category_reports"), "15|9");
  // The trigger that matched only removed keywords is listed as uncategorized.
  EXPECT_EQ(rows("SELECT trigger_id FROM uncategorized_triggers"), "1");
  EXPECT_EQ(count("triggers"), 2);
}

TEST_F(Upgrade, FromTwelveUploadLogIsDiscardedAndRenamedCategoryGetsNoLink) {
  at_version(12);
  exec("INSERT INTO data_collection(id, last_row_id, rows_sent) VALUES (1, 10, 3);"
       "UPDATE categories SET name = 'Fun' WHERE name = 'Entertainment';");
  ASSERT_TRUE(upgrade().ok());

  EXPECT_EQ(count("data_collection"), 0);
  ASSERT_TRUE(conn_.execute("INSERT INTO data_collection(last_row_id, rows_sent) VALUES (1, 1)").ok());
  EXPECT_EQ(rows("SELECT name, seq FROM sqlite_sequence WHERE name = 'data_collection'"), "data_collection|1");
  // Migration 14's keyword comes in unlinked, and unproductive by itself.
  EXPECT_EQ(rows("SELECT check_in_title, check_in_url, check_in_executable_name, is_productive FROM keywords "
                 "WHERE keyword = 'tiktok.com'"),
            "0|1|0|0");
  EXPECT_EQ(keyword_categories("tiktok.com"), "");
}

TEST_F(Upgrade, FromFourteenTriggersWithoutExecutableGo) {
  at_version(14);
  exec(R"sql(
    INSERT INTO triggers(id, executable_name, date_from, date_to) VALUES
      (1, NULL, 'a', 'b'), (2, '', 'a', 'b'), (3, ' ', 'a', 'b'), (4, 'app', 'a', 'b'), (5, 'app', 'a', 'b');
    INSERT INTO trigger_keywords VALUES (11, 1), (11, 2), (11, 4);
    INSERT INTO focused_triggers VALUES (1), (2), (3);
    INSERT INTO keywords(id, keyword) VALUES (800, 'mine');
    INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created) VALUES (11, 40, '2024-05-05');
    INSERT INTO daily_category_reports(category_id, seconds, date_created) VALUES (0, 7, '2024-05-05'), (1, 3, '2024-05-05');
  )sql");
  ASSERT_TRUE(upgrade().ok());

  EXPECT_EQ(rows("SELECT id FROM triggers ORDER BY id"), "3,4,5");
  EXPECT_EQ(rows("SELECT trigger_id FROM trigger_keywords"), "4");
  EXPECT_EQ(rows("SELECT trigger_id FROM focused_triggers"), "3");
  EXPECT_EQ(rows("SELECT trigger_id FROM uncategorized_triggers ORDER BY trigger_id"), "3,5");
  // The per-day totals keep the seconds of the removed spans.
  EXPECT_EQ(rows("SELECT seconds FROM daily_keyword_reports"), "40");
  EXPECT_EQ(rows("SELECT category_id, seconds FROM daily_category_reports ORDER BY category_id"), "0|7,1|3");
  EXPECT_EQ(rows("SELECT submitted FROM keywords WHERE id = 800"), "0");
  EXPECT_EQ(count("panics"), 0);
}

TEST_F(Upgrade, FromFifteenCodeIsCreatedAgainForSql) {
  at_version(15);
  exec("UPDATE categories SET name = 'Dev' WHERE name = 'Code';");
  ASSERT_TRUE(upgrade().ok());

  EXPECT_EQ(rows("SELECT id FROM categories WHERE name = 'Code'"), "24");
  EXPECT_EQ(keyword_categories("SQL"), "Code");
  EXPECT_EQ(keyword_categories("Python"), "Dev");
}

struct FixedRowsCase {
  const char* what;
  const char* before;  // SQL on the file at version 19
  const char* after;   // id|name of the rows named "Uncategorized" or "Focus"
};

TEST_F(Upgrade, FromNineteenFixedRowsComeBack) {
  const std::vector<FixedRowsCase> cases = {
      {"renamed and deleted", "UPDATE categories SET name = 'Other' WHERE id = 0; DELETE FROM categories WHERE id = 1;",
       "0|Uncategorized,1|Focus"},
      {"name taken by another row", "DELETE FROM categories WHERE id = 1; UPDATE categories SET name = 'Focus' WHERE id = 5;",
       "0|Uncategorized,5|Focus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    at_version(19, std::string(c.what) + ".sqlite3");
    exec(c.before);
    ASSERT_TRUE(upgrade().ok());
    EXPECT_EQ(rows("SELECT id, name FROM categories WHERE name IN ('Uncategorized', 'Focus') OR id IN (0, 1) "
                   "ORDER BY id"),
              c.after);
  }
}

TEST_F(Upgrade, FromTwentyOnlyTheCodeKeywordGoes) {
  at_version(20);
  exec(R"sql(
    DELETE FROM keywords WHERE keyword = 'github.com';
    INSERT INTO keywords(id, keyword) VALUES (900, 'code');
    INSERT INTO triggers(id, executable_name, date_from, date_to) VALUES (1, 'code', 'a', 'b');
    INSERT INTO trigger_keywords VALUES (67, 1), (900, 1);
    INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created) VALUES (67, 5, '2024-01-01'), (900, 6, '2024-01-01');
  )sql");
  ASSERT_EQ(rows("SELECT id FROM keywords WHERE keyword = 'Code'"), "67");
  ASSERT_TRUE(upgrade().ok());

  EXPECT_EQ(count("keywords WHERE keyword = 'Code'"), 0);
  EXPECT_EQ(count("category_keywords WHERE keyword_id = 67"), 0);
  EXPECT_EQ(rows("SELECT keyword_id FROM trigger_keywords"), "900");
  EXPECT_EQ(rows("SELECT keyword_id FROM daily_keyword_reports"), "900");
  EXPECT_EQ(count("keywords WHERE keyword = 'code'"), 1);
  // Only migration 21 ran: the seeds of migration 2 did not come back.
  EXPECT_EQ(count("keywords WHERE keyword = 'github.com'"), 0);
}

// ---------------------------------------------------------------- the runner

TEST_F(Upgrade, FailingScriptLeavesFileAtItsVersionWithItsData) {
  at_version(14);
  exec("INSERT INTO triggers(id, executable_name, date_from, date_to) VALUES (1, NULL, 'a', 'b');");
  auto list = full_list();
  list.push_back(Migration{"CREATE TABLE extra(x); INSERT INTO missing VALUES (1);", "", "22-broken", false});

  auto s = upgrade_with(list);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error_text().find("22-broken"), std::string::npos) << s.error_text();
  EXPECT_FALSE(conn_.in_transaction());
  EXPECT_EQ(version(), 14);
  EXPECT_EQ(count("triggers"), 1);
  EXPECT_EQ(count("sqlite_master WHERE name IN ('extra', 'panics', 'uncategorized_triggers')"), 0);
  EXPECT_EQ(count("pragma_table_info('keywords') WHERE name = 'submitted'"), 0);
}

TEST_F(Upgrade, NewerFileIsRefusedAndLeftUntouched) {
  auto c = Connection::open((dir_.path() / ".sqlite3").string());
  ASSERT_TRUE(c.ok());
  conn_ = std::move(c).value();
  exec("PRAGMA user_version = 22;");

  ASSERT_FALSE(upgrade().ok());
  EXPECT_EQ(version(), 22);
  EXPECT_EQ(count("sqlite_master"), 0);
}

TEST_F(Upgrade, FileAtLatestVersionIsNotChanged) {
  at_version(21);
  exec("DELETE FROM keywords WHERE keyword = 'github.com'; UPDATE categories SET name = 'Other' WHERE id = 0;");
  ASSERT_TRUE(upgrade().ok());
  EXPECT_EQ(count("keywords WHERE keyword = 'github.com'"), 0);
  EXPECT_EQ(rows("SELECT name FROM categories WHERE id = 0"), "Other");
}

}  // namespace
}  // namespace tamolu::db
