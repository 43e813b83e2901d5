// What a fresh database holds after the program's setup: the final schema,
// the seeded catalogue, the connection's settings, and the data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/config.h"
#include "db/migrations.h"
#include "main/startup.h"
#include "support/test_support.h"

namespace tamolu {
namespace {

using testing::exec_or_fail;
using testing::query_int;

template <class... Args>
std::string rows(db::Connection& conn, const std::string& sql, const Args&... args) {
  return testing::query_rows(conn, sql, args...);
}

// A website keyword is a host name: lower case, digits, dots and dashes
// with at least one dot, or a local host name.
constexpr const char* kIsWebsite =
    "(keyword NOT GLOB '*[^a-z0-9.-]*' AND (keyword GLOB '*.*' OR keyword = 'localhost'))";

class FreshDatabase : public ::testing::Test {
 protected:
  db::Connection& conn() { return app_.unlocked_connection(); }
  int64_t count(const std::string& from) { return query_int(conn(), "SELECT COUNT(*) FROM " + from); }
  testing::TestApp app_;
};

TEST_F(FreshDatabase, HoldsExactlyTheSeededRows) {
  EXPECT_EQ(query_int(conn(), "PRAGMA user_version"), 21);
  EXPECT_EQ(rows(conn(), "SELECT group_concat(id) FROM (SELECT id FROM categories ORDER BY id)"),
            "0,1,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23");
  EXPECT_EQ(rows(conn(), "SELECT id, name FROM categories WHERE id IN (0, 1) ORDER BY id"),
            "0|Uncategorized,1|Focus");
  // Keywords 11 to 309 except 67 ("Code").
  EXPECT_EQ(rows(conn(), "SELECT COUNT(*), MIN(id), MAX(id), SUM(id = 67) FROM keywords"), "298|11|309|0");
  EXPECT_EQ(count("category_keywords"), 300);
  EXPECT_EQ(rows(conn(), "SELECT name, seq FROM sqlite_sequence"), "categories|24");
  for (const char* table : {"triggers", "trigger_keywords", "daily_keyword_reports", "daily_category_reports",
                            "focused_triggers", "uncategorized_triggers", "data_collection", "panics"})
    EXPECT_EQ(count(table), 0) << table;

  EXPECT_EQ(rows(conn(), "SELECT SUM(is_disabled), SUM(submitted) FROM keywords"), "0|0");
  EXPECT_EQ(rows(conn(), "SELECT quote(is_productive), COUNT(*) FROM keywords GROUP BY 1 ORDER BY 1"),
            "0|18,1|145,NULL|135");
  EXPECT_EQ(count("keywords WHERE id NOT IN (SELECT keyword_id FROM category_keywords)"), 0);
  EXPECT_EQ(count("pragma_foreign_key_check"), 0);
  // The matcher keys keywords by lower-cased text, so no two may differ by case only.
  EXPECT_EQ(query_int(conn(), "SELECT COUNT(DISTINCT lower(keyword)) FROM keywords"), 298);
}

TEST_F(FreshDatabase, FlagPatternsAreTheSeededOnes) {
  EXPECT_EQ(rows(conn(),
                 "SELECT check_in_title, check_in_url, check_in_executable_name, COUNT(*) FROM keywords "
                 "GROUP BY 1, 2, 3 ORDER BY 4 DESC"),
            "0|1|0|198,"   // website
            "1|0|1|65,"    // application
            "0|0|1|17,"    // executable
            "1|1|0|10,"    // title and address
            "0|1|1|4,"     // address and executable
            "1|1|1|3,"     // everywhere
            "1|0|0|1");    // title
  // Every website keyword checks addresses only, except the local host name.
  EXPECT_EQ(rows(conn(), std::string("SELECT check_in_title, check_in_url, check_in_executable_name, COUNT(*) "
                                     "FROM keywords WHERE ") + kIsWebsite + " GROUP BY 1, 2, 3 ORDER BY 4 DESC"),
            "0|1|0|197,1|0|1|1");
  EXPECT_EQ(rows(conn(), "SELECT check_in_title, check_in_url, check_in_executable_name FROM keywords "
                         "WHERE keyword = 'localhost'"),
            "1|0|1");
}

struct CategoryCase {
  int64_t id;
  const char* name;
  int64_t keywords, website, productive, unproductive, neutral;
};

TEST_F(FreshDatabase, EachCategoryHasItsKeywords) {
  const std::vector<CategoryCase> cases = {
      {3, "Code", 87, 55, 76, 0, 11},      {4, "Customer", 1, 0, 0, 0, 1},
      {5, "Design", 19, 6, 19, 0, 0},      {6, "Documenting", 20, 10, 20, 0, 0},
      {7, "Email", 11, 7, 11, 0, 0},       {8, "Entertainment", 18, 16, 0, 18, 0},
      {9, "Music", 4, 1, 0, 0, 4},         {10, "Events", 1, 1, 0, 0, 1},
      {11, "Finance", 1, 1, 0, 0, 1},      {12, "Marketing", 12, 12, 12, 0, 0},
      {13, "Messaging", 13, 4, 0, 0, 13},  {14, "News", 15, 15, 0, 0, 15},
      {15, "Personal", 61, 49, 0, 0, 61},  {16, "Product", 5, 5, 0, 0, 5},
      {17, "Productivity", 1, 1, 1, 0, 0}, {18, "Reading", 5, 4, 5, 0, 0},
      {19, "Sales", 1, 1, 1, 0, 0},        {20, "Scheduling", 2, 2, 0, 0, 2},
      {21, "Search", 2, 2, 0, 0, 2},       {22, "Utility", 16, 5, 0, 0, 16},
      {23, "Writing", 5, 1, 0, 0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rows(conn(), "SELECT name FROM categories WHERE id = ?", c.id), c.name);
    auto counts = rows(conn(),
                       std::string("SELECT COUNT(*), COALESCE(SUM(") + kIsWebsite +
                           "), 0), COALESCE(SUM(is_productive IS 1), 0), COALESCE(SUM(is_productive IS 0), 0), "
                           "COALESCE(SUM(is_productive IS NULL), 0) FROM keywords JOIN category_keywords "
                           "ON keyword_id = keywords.id WHERE category_id = ?",
                       c.id);
    EXPECT_EQ(counts, std::to_string(c.keywords) + "|" + std::to_string(c.website) + "|" +
                          std::to_string(c.productive) + "|" + std::to_string(c.unproductive) + "|" +
                          std::to_string(c.neutral));
  }
  EXPECT_EQ(count("category_keywords WHERE category_id IN (0, 1)"), 0);
}

struct KeywordGroup {
  const char* category;
  const char* flags;         // title|url|executable
  const char* productivity;  // "1", "0" or "NULL"
  std::vector<const char*> keywords;
};

TEST_F(FreshDatabase, NamedKeywordsHaveTheirFlagsAndProductivity) {
  constexpr const char* kApplication = "1|0|1";
  constexpr const char* kExecutable = "0|0|1";
  constexpr const char* kTitleAddress = "1|1|0";
  constexpr const char* kAddressExecutable = "0|1|1";
  constexpr const char* kEverywhere = "1|1|1";
  const std::vector<KeywordGroup> groups = {
      {"Code", kApplication, "1",
       {"Atom", "DataGrip", "Docker", "Electron", "Hyper", "Intellij", "iTerm", "Alacritty", "Nova", "Postman",
        "Puppetry", "PyCharm", "Rubymine", "Terminal", "localhost"}},
      {"Code", kExecutable, "1", {"Warp", "WebStorm", "Xcode", "Visual Studio Code", "Visual Studio", "VSCodium"}},
      {"Code", "0|1|0", "1", {"Docs"}},
      // Seeded after productivity moved to keywords: neutral.
      {"Code", kEverywhere, "NULL", {"Python", "SQL"}},
      {"Code", kTitleAddress, "NULL",
       {"Neural Network", "Machine Learning", "TensorFlow", "PyTorch", "Swift", "TypeScript", "JavaScript", "HTML",
        "HTMX"}},
      {"Customer", "1|0|0", "NULL", {"Support"}},
      {"Design", kApplication, "1", {"InDesign", "Photoshop", "Sketch", "Zeplin"}},
      {"Design", kAddressExecutable, "1", {"Adobe", "Figma"}},
      {"Design", kExecutable, "1",
       {"Creative", "Blender", "Krita", "GIMP", "Clip Studio Paint", "MediBang Paint", "Corel Painter"}},
      {"Documenting", kApplication, "1",
       {"Dropbox", "Evernote", "Keynote", "Nuclino", "Numbers", "Obsidian", "Pages", "Stickies"}},
      {"Documenting", kEverywhere, "1", {"Notion"}},
      {"Documenting", kExecutable, "1", {"Octarine"}},
      {"Email", kApplication, "1", {"Kiwi", "Outlook", "Spark", "Superhuman"}},
      {"Entertainment", kApplication, "0", {"VLC"}},
      {"Entertainment", kTitleAddress, "0", {"Anime"}},
      {"Entertainment", "0|1|0", "0", {"tiktok.com"}},  // set unproductive by its own seed
      {"Music", kAddressExecutable, "NULL", {"Spotify", "Tidal"}},
      {"Music", kExecutable, "NULL", {"Music"}},
      {"Messaging", kApplication, "NULL",
       {"Discord", "Mattermost", "Messages", "Signal", "Slack", "Tandem", "Telegram", "Viber", "WhatsApp"}},
      {"Personal", kApplication, "NULL",
       {"FaceTime", "Flux", "mmhmm", "PhotoBooth", "Photos", "Preview", "Reminders", "Skype", "Steam", "Twitch"}},
      // Seeded into "Music" first: the later seed in "Personal" only links them.
      {"Personal", kAddressExecutable, "NULL", {"Spotify"}},
      {"Personal", kExecutable, "NULL", {"Music"}},
      {"Reading", kApplication, "1", {"Kindle"}},
      {"Utility", kApplication, "NULL",
       {"Calculator", "Canary", "CleanShot", "Clocker", "Dashlane", "Dictionary", "Grammarly", "KeepPassX",
        "Unclutter"}},
      {"Utility", kExecutable, "NULL", {"Finder", "Explorer"}},
      {"Writing", kApplication, "NULL", {"GoodNotes", "Notes", "TextEdit", "Ulysses"}},
  };
  for (const auto& g : groups) {
    for (const char* keyword : g.keywords) {
      SCOPED_TRACE(std::string(g.category) + ": " + keyword);
      EXPECT_EQ(rows(conn(),
                     "SELECT check_in_title, check_in_url, check_in_executable_name, quote(is_productive) "
                     "FROM keywords WHERE keyword = ?",
                     std::string(keyword)),
                std::string(g.flags) + "|" + g.productivity);
      EXPECT_EQ(rows(conn(),
                     "SELECT COUNT(*) FROM category_keywords JOIN keywords ON keywords.id = keyword_id "
                     "JOIN categories ON categories.id = category_id WHERE keyword = ? AND name = ?",
                     std::string(keyword), std::string(g.category)),
                "1");
    }
  }
  // Only "Spotify" and "Music" belong to two categories.
  EXPECT_EQ(rows(conn(), "SELECT keyword FROM keywords JOIN category_keywords ON keyword_id = keywords.id "
                         "GROUP BY keywords.id HAVING COUNT(*) > 1 ORDER BY keyword"),
            "Music,Spotify");
  // Removed by later migrations.
  EXPECT_EQ(count("keywords WHERE keyword IN ('Code', 'Brave', 'Chrome', 'Safari', 'Tor')"), 0);
  EXPECT_EQ(count("categories WHERE name = 'Browsing'"), 0);
}

struct TableSchema {
  const char* table;
  const char* columns;  // name type notnull default pk, one per column
  const char* references;
  const char* unique;
};

TEST_F(FreshDatabase, HasTheFinalSchema) {
  const std::vector<TableSchema> schema = {
      {"categories", "id INTEGER 0 - 1,name TEXT 1 - 0", "", "u(name)"},
      {"keywords",
       "id INTEGER 0 - 1,keyword TEXT 1 - 0,check_in_title BOOLEAN 1 TRUE 0,check_in_url BOOLEAN 1 TRUE 0,"
       "check_in_executable_name BOOLEAN 1 TRUE 0,is_disabled BOOLEAN 1 FALSE 0,is_productive BOOLEAN 0 NULL 0,"
       "submitted BOOLEAN 1 FALSE 0",
       "", "u(keyword)"},
      {"category_keywords", "category_id INTEGER 1 - 1,keyword_id INTEGER 1 - 2",
       "category_id>categories.id,keyword_id>keywords.id", "pk(category_id,keyword_id)"},
      {"triggers",
       "id INTEGER 0 - 1,title TEXT 0 - 0,url TEXT 0 - 0,bundle_identifier TEXT 0 - 0,executable_name TEXT 0 - 0,"
       "date_from DATETIME 1 - 0,date_to DATETIME 1 - 0",
       "", ""},
      {"trigger_keywords", "keyword_id INTEGER 0 - 1,trigger_id INTEGER 0 - 2",
       "keyword_id>keywords.id,trigger_id>triggers.id", "pk(keyword_id,trigger_id)"},
      {"daily_keyword_reports",
       "id INTEGER 0 - 1,keyword_id INTEGER 1 - 0,seconds INTEGER 1 - 0,date_created DATE 1 - 0",
       "keyword_id>keywords.id", "u(keyword_id,date_created)"},
      {"daily_category_reports",
       "id INTEGER 0 - 1,category_id INTEGER 0 - 0,seconds INTEGER 1 - 0,date_created DATE 1 - 0",
       "category_id>categories.id", "u(category_id,date_created)"},
      {"focused_triggers", "trigger_id  0 - 1", "trigger_id>triggers.id", "pk(trigger_id)"},
      {"uncategorized_triggers", "trigger_id INTEGER 1 - 1", "trigger_id>triggers.id", ""},
      {"data_collection",
       "id INTEGER 0 - 1,date_time DATETIME 1 CURRENT_TIMESTAMP 0,last_row_id INTEGER 1 - 0,rows_sent INTEGER 1 - 0",
       "", ""},
      {"panics",
       "id INTEGER 0 - 1,text TEXT 1 - 0,version TEXT 1 - 0,timestamp DATETIME 0 CURRENT_TIMESTAMP 0", "", ""},
  };
  for (const auto& t : schema) {
    SCOPED_TRACE(t.table);
    const std::string table = t.table;
    EXPECT_EQ(rows(conn(),
                   "SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || ifnull(dflt_value, '-') || ' ' || pk "
                   "FROM pragma_table_info(?) ORDER BY cid",
                   table),
              t.columns);
    EXPECT_EQ(rows(conn(),
                   "SELECT \"from\" || '>' || \"table\" || '.' || \"to\" FROM pragma_foreign_key_list(?) "
                   "ORDER BY \"from\"",
                   table),
              t.references);
    // Every reference cascades deletes and refuses key updates.
    EXPECT_EQ(rows(conn(),
                   "SELECT COUNT(*) FROM pragma_foreign_key_list(?) "
                   "WHERE on_delete <> 'CASCADE' OR on_update <> 'RESTRICT'",
                   table),
              "0");
    EXPECT_EQ(rows(conn(),
                   "SELECT origin || '(' || (SELECT group_concat(name) FROM pragma_index_info(il.name)) || ')' "
                   "FROM pragma_index_list(?) il WHERE origin IN ('u', 'pk') ORDER BY name",
                   table),
              t.unique);
  }
  EXPECT_EQ(rows(conn(), "SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE '%AUTOINCREMENT%' "
                         "ORDER BY name"),
            "categories,data_collection,panics");
  EXPECT_EQ(count("sqlite_master WHERE type IN ('view', 'trigger')"), 0);
  // With sqlite_sequence; the planner's statistics tables are SQLite's own.
  EXPECT_EQ(count("sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_stat%'"), 12);
}

// The setup ends with PRAGMA optimize: SQLite analyses the tables the
// migrations have just used, which leaves its statistics table behind.
TEST_F(FreshDatabase, SetupRunsTheOptimizer) {
  EXPECT_EQ(count("sqlite_master WHERE type = 'table' AND name = 'sqlite_stat1'"), 1);
}

TEST_F(FreshDatabase, ConnectionIsInWalModeWithForeignKeysEnforced) {
  EXPECT_EQ(rows(conn(), "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(query_int(conn(), "PRAGMA foreign_keys"), 1);
  // The references survived the rebuilds of categories: deleting one cascades.
  exec_or_fail(conn(), "DELETE FROM categories WHERE name = 'Music'");
  EXPECT_EQ(count("category_keywords WHERE category_id = 9"), 0);
  EXPECT_EQ(count("category_keywords"), 296);
}

TEST_F(FreshDatabase, FirstUserRowsGetTheNextIds) {
  auto category = conn().execute("INSERT INTO categories(name) VALUES ('Mine')");
  ASSERT_TRUE(category.ok()) << category.error_text();
  EXPECT_EQ(conn().last_insert_rowid(), 25);
  auto keyword = conn().execute("INSERT INTO keywords(keyword) VALUES ('mine')");
  ASSERT_TRUE(keyword.ok()) << keyword.error_text();
  EXPECT_EQ(conn().last_insert_rowid(), 310);
  EXPECT_EQ(rows(conn(), "SELECT is_productive IS NULL, submitted, is_disabled FROM keywords WHERE id = 310"),
            "1|0|0");
}

// Everything a start could change: the schema, the user version and every row.
std::string snapshot(db::Connection& conn) {
  std::string out = rows(conn, "PRAGMA user_version") + "\n" +
                    rows(conn, "SELECT type, name, sql FROM sqlite_master ORDER BY name") + "\n";
  for (const char* table : {"categories", "keywords", "category_keywords", "triggers", "trigger_keywords",
                            "daily_keyword_reports", "daily_category_reports", "focused_triggers",
                            "uncategorized_triggers", "data_collection", "panics", "sqlite_sequence"})
    out += rows(conn, std::string("SELECT * FROM ") + table) + "\n";
  return out;
}

TEST(Setup, CreatesPrivateFolderAndDatabaseAndSecondRunChangesNothing) {
  testing::TestApp t;
  const auto folder = t.app->data_dir;
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / config::kDatabaseFileName));

  // A user's edits must survive the next start: no migration runs twice.
  exec_or_fail(t.unlocked_connection(),
               "DELETE FROM keywords WHERE keyword = 'github.com';"
               "UPDATE categories SET name = 'Other' WHERE id = 0;"
               "INSERT INTO triggers(executable_name, date_from, date_to) VALUES ('x', 'a', 'b');");
  const std::string before = snapshot(t.unlocked_connection());

  auto list = db::build_migration_list(db::embedded_migrations());
  ASSERT_TRUE(list.ok());
  auto s = setup_database(*t.app, *list);
  ASSERT_TRUE(s.ok()) << s.error_text();
  EXPECT_EQ(snapshot(t.unlocked_connection()), before);
  EXPECT_EQ(rows(t.unlocked_connection(), "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(query_int(t.unlocked_connection(), "PRAGMA foreign_keys"), 1);
}

}  // namespace
}  // namespace tamolu
