// Deleting recorded activity: the catalogue, the upload log and the crash
// records stay; each command removes exactly its share.
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "db/sqlite.h"
#include "support/test_support.h"

namespace tamolu {
namespace {

using commands::Args;
using testing::exec_or_fail;
using testing::query_int;

class DeleteData : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keywords 11 and 12 are seeded. Trigger 1 matched keyword 11 and was
    // focused, trigger 2 matched both, triggers 3 and 4 are uncategorized.
    exec_or_fail(conn(),
                 "INSERT INTO triggers(id, title, executable_name, date_from, date_to) VALUES "
                 "(1, 'a', 'x', '2024-05-01 09:00:00+00:00', '2024-05-01 09:00:10+00:00'),"
                 "(2, 'b', 'x', '2024-05-01 09:00:10+00:00', '2024-05-01 09:00:20+00:00'),"
                 "(3, 'c', 'x', '2024-05-01 09:00:20+00:00', '2024-05-01 09:00:30+00:00'),"
                 "(4, 'd', 'x', '2024-05-01 09:00:30+00:00', '2024-05-01 09:00:40+00:00');"
                 "INSERT INTO trigger_keywords(keyword_id, trigger_id) VALUES (11, 1), (11, 2), (12, 2);"
                 "INSERT INTO focused_triggers(trigger_id) VALUES (1);"
                 "INSERT INTO uncategorized_triggers(trigger_id) VALUES (3), (4);"
                 "INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created) VALUES "
                 "(11, 20, '2024-05-01'), (12, 10, '2024-05-01'), (11, 5, '2024-04-30');"
                 "INSERT INTO daily_category_reports(category_id, seconds, date_created) VALUES "
                 "(3, 20, '2024-05-01'), (0, 20, '2024-05-01'), (1, 10, '2024-05-01');"
                 "INSERT INTO data_collection(last_row_id, rows_sent) VALUES (4, 2);"
                 "INSERT INTO panics(text, version) VALUES ('boom', '0.17.26');");
    catalogue_ = catalogue();
  }

  Result<Json> run(commands::CommandBody body, const std::string& name,
                   const Json& args = Json::object()) {
    return body(*t.app, Args(name, args));
  }
  db::Connection& conn() { return t.unlocked_connection(); }
  int64_t count(const std::string& table) {
    return query_int(conn(), "SELECT count(*) FROM " + table);
  }
  std::vector<int64_t> catalogue() {
    return {count("keywords"), count("categories"), count("category_keywords"),
            count("data_collection"), count("panics")};
  }
  void expect_null(const Result<Json>& r) {
    ASSERT_TRUE(r.ok()) << r.error_text();
    EXPECT_TRUE(r->is_null());
    EXPECT_EQ(catalogue(), catalogue_);
    EXPECT_FALSE(conn().in_transaction());
  }

  testing::TestApp t;
  std::vector<int64_t> catalogue_;
};

TEST_F(DeleteData, AllDataEmptiesEveryActivityTable) {
  expect_null(run(commands::delete_all_data, "delete_all_data"));
  for (const char* table : {"triggers", "trigger_keywords", "focused_triggers",
                            "uncategorized_triggers", "daily_keyword_reports",
                            "daily_category_reports"})
    EXPECT_EQ(count(table), 0) << table;
  // Enforcement is back on: a link to a missing span is refused again.
  EXPECT_EQ(query_int(conn(), "PRAGMA foreign_keys"), 1);
  EXPECT_FALSE(conn().exec_batch("INSERT INTO focused_triggers(trigger_id) VALUES (77)").ok());
  // The next span starts at id 1 again; the upload log keeps its mark.
  exec_or_fail(conn(),
               "INSERT INTO triggers(title, executable_name, date_from, date_to) VALUES "
               "('e', 'x', '2024-05-02 09:00:00+00:00', '2024-05-02 09:00:10+00:00')");
  EXPECT_EQ(query_int(conn(), "SELECT max(id) FROM triggers"), 1);
  EXPECT_EQ(query_int(conn(), "SELECT last_row_id FROM data_collection"), 4);
  // On empty tables it is simply null again.
  expect_null(run(commands::delete_all_data, "delete_all_data"));
}

TEST_F(DeleteData, UncategorizedTriggersGoWithTheirMarksOnly) {
  expect_null(run(commands::delete_all_uncategorized_triggers, "delete_all_uncategorized_triggers"));
  EXPECT_EQ(count("triggers"), 2);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM triggers WHERE id IN (1, 2)"), 2);
  EXPECT_EQ(count("uncategorized_triggers"), 0);
  EXPECT_EQ(count("trigger_keywords"), 3);
  EXPECT_EQ(count("focused_triggers"), 1);
  // The seconds they added stay booked.
  EXPECT_EQ(query_int(conn(), "SELECT seconds FROM daily_category_reports WHERE category_id = 0"), 20);
  EXPECT_EQ(count("daily_keyword_reports"), 3);
  expect_null(run(commands::delete_all_uncategorized_triggers, "delete_all_uncategorized_triggers"));
}

TEST_F(DeleteData, KeywordShareLeavesTheSpansAndCategoryTotals) {
  expect_null(run(commands::delete_all_trigger_keywords_by_keyword_id,
                  "delete_all_trigger_keywords_by_keyword_id", {{"keywordId", 11}}));
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM trigger_keywords WHERE keyword_id = 11"), 0);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM trigger_keywords WHERE keyword_id = 12"), 1);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM daily_keyword_reports WHERE keyword_id = 11"), 0);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM daily_keyword_reports WHERE keyword_id = 12"), 1);
  // Trigger 1 lost its only match but stays, focused and not marked uncategorized.
  EXPECT_EQ(count("triggers"), 4);
  EXPECT_EQ(count("focused_triggers"), 1);
  EXPECT_EQ(count("uncategorized_triggers"), 2);
  EXPECT_EQ(query_int(conn(), "SELECT sum(seconds) FROM daily_category_reports"), 50);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM keywords WHERE id = 11 AND is_disabled = 0"), 1);

  // An id no keyword has changes nothing; a bad argument runs nothing.
  expect_null(run(commands::delete_all_trigger_keywords_by_keyword_id,
                  "delete_all_trigger_keywords_by_keyword_id", {{"keywordId", 99999}}));
  EXPECT_EQ(count("trigger_keywords"), 1);
  auto r = run(commands::delete_all_trigger_keywords_by_keyword_id,
               "delete_all_trigger_keywords_by_keyword_id", {{"keywordId", 12.0}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(),
            "invalid args `keywordId` for command `delete_all_trigger_keywords_by_keyword_id`: "
            "invalid type: floating point `12.0`, expected i64");
  EXPECT_EQ(count("trigger_keywords"), 1);
}

}  // namespace
}  // namespace tamolu
