// Deleting recorded activity: the catalogue, the upload log and the crash
// records stay; each command removes exactly its share.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>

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

// Recorded activity of `spans` spans as the tracker leaves it: three in ten
// uncategorized, one in five focused (uncategorized ones among them), the
// others linked to one or two keywords, with day totals. Span 2 is also left
// with a link although it is marked uncategorized, which the deletion must
// not leave behind either.
void fill_activity(db::Connection& conn, int spans) {
  exec_or_fail(conn,
               "BEGIN;"
               "CREATE TEMP TABLE kw(rn INTEGER PRIMARY KEY, id INTEGER NOT NULL);"
               "INSERT INTO kw(id) SELECT id FROM keywords ORDER BY id LIMIT 20;"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   std::to_string(spans) +
                   ")"
                   "INSERT INTO triggers(id, title, url, executable_name, date_from, date_to) "
                   "SELECT i, 'window ' || i, CASE WHEN i % 3 = 0 THEN 'https://h' || (i % 9) END, "
                   "'/usr/bin/app' || (i % 5), "
                   "strftime('%Y-%m-%d %H:%M:%S', 1714550400 + i * 10, 'unixepoch') || '+00:00', "
                   "strftime('%Y-%m-%d %H:%M:%S', 1714550410 + i * 10, 'unixepoch') || '+00:00' "
                   "FROM n;"
                   "INSERT INTO uncategorized_triggers(trigger_id) SELECT id FROM triggers WHERE id % 10 < 3;"
                   "INSERT INTO focused_triggers(trigger_id) SELECT id FROM triggers WHERE id % 5 = 0;"
                   "INSERT INTO trigger_keywords(keyword_id, trigger_id) "
                   "SELECT kw.id, t.id FROM triggers t JOIN kw ON kw.rn = t.id % 20 + 1 "
                   "WHERE t.id % 10 >= 3 OR t.id = 2;"
                   "INSERT OR IGNORE INTO trigger_keywords(keyword_id, trigger_id) "
                   "SELECT kw.id, t.id FROM triggers t JOIN kw ON kw.rn = (t.id * 7) % 20 + 1 "
                   "WHERE t.id % 10 = 9;"
                   "INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created) "
                   "SELECT keyword_id, COUNT(*) * 10, '2024-05-01' FROM trigger_keywords GROUP BY 1;"
                   "INSERT INTO daily_category_reports(category_id, seconds, date_created) VALUES "
                   "(0, 3000, '2024-05-01'), (1, 2000, '2024-05-01');"
                   "DROP TABLE kw;"
                   "COMMIT;");
}

// Every table's rows in a fixed order.
std::string every_row(db::Connection& conn) {
  std::string out;
  for (const char* query :
       {"SELECT * FROM triggers ORDER BY id", "SELECT * FROM trigger_keywords ORDER BY 1, 2",
        "SELECT * FROM focused_triggers ORDER BY 1", "SELECT * FROM uncategorized_triggers ORDER BY 1",
        "SELECT * FROM daily_keyword_reports ORDER BY id",
        "SELECT * FROM daily_category_reports ORDER BY id", "SELECT * FROM keywords ORDER BY id",
        "SELECT * FROM categories ORDER BY id", "SELECT * FROM category_keywords ORDER BY 1, 2",
        "SELECT * FROM data_collection ORDER BY 1", "SELECT * FROM panics ORDER BY 1"})
    out += std::string(query) + ": " + testing::query_rows(conn, query) + "\n";
  return out;
}

// The SQLite virtual-machine steps a call takes on the connection, in
// hundreds: a measure of the work done that does not depend on the machine.
template <class F>
int64_t steps_of(db::Connection& conn, F&& call) {
  int64_t hundreds = 0;
  sqlite3_progress_handler(
      conn.raw(), 100,
      [](void* counter) {
        ++*static_cast<int64_t*>(counter);
        return 0;
      },
      &hundreds);
  call();
  sqlite3_progress_handler(conn.raw(), 0, nullptr, nullptr);
  return hundreds;
}

// A few thousand spans: the deletion leaves exactly what deleting the spans
// with the foreign keys' cascades leaves, which a copy of the database shows.
TEST(DeleteUncategorized, LeavesWhatTheCascadeLeaves) {
  testing::TestApp t;
  db::Connection& conn = t.unlocked_connection();
  fill_activity(conn, 4000);
  const auto copy = (t.dir.path() / "reference.sqlite3").string();
  exec_or_fail(conn, "VACUUM INTO '" + copy + "'");
  auto reference = db::Connection::open(copy);
  ASSERT_TRUE(reference.ok()) << reference.error_text();
  exec_or_fail(*reference,
               "PRAGMA foreign_keys = ON;"
               "DELETE FROM triggers WHERE id IN (SELECT trigger_id FROM uncategorized_triggers);");

  auto r = commands::delete_all_uncategorized_triggers(
      *t.app, Args("delete_all_uncategorized_triggers", Json::object()));
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_TRUE(r->is_null());
  EXPECT_EQ(every_row(conn), every_row(*reference));
  EXPECT_EQ(query_int(conn, "SELECT count(*) FROM triggers"), 2800);
  EXPECT_EQ(query_int(conn, "SELECT count(*) FROM trigger_keywords WHERE trigger_id = 2"), 0);
  EXPECT_EQ(testing::query_rows(conn, "PRAGMA foreign_key_check"), "");
  EXPECT_FALSE(conn.in_transaction());
  // Enforcement is back on: a mark of a missing span is refused again.
  EXPECT_EQ(query_int(conn, "PRAGMA foreign_keys"), 1);
  EXPECT_FALSE(conn.exec_batch("INSERT INTO focused_triggers(trigger_id) VALUES (1)").ok());
}

// With the foreign keys' cascades, each deleted span looked through every
// focus mark, so four times the spans took about sixteen times the work
// (hours at a year of data). The deletion must grow with the spans, not with
// their square.
TEST(DeleteUncategorized, WorkGrowsWithTheSpansNotTheirSquare) {
  auto work_at = [](int spans) {
    testing::TestApp t;
    db::Connection& conn = t.unlocked_connection();
    fill_activity(conn, spans);
    return steps_of(conn, [&] {
      auto r = commands::delete_all_uncategorized_triggers(
          *t.app, Args("delete_all_uncategorized_triggers", Json::object()));
      EXPECT_TRUE(r.ok()) << r.error_text();
    });
  };
  const int64_t small = work_at(1000), large = work_at(4000);
  ASSERT_GT(small, 0);
  EXPECT_LT(large, small * 8) << small << " then " << large;
}

// A count read from the database file alone, past the write-ahead log: in
// WAL mode only a checkpoint writes the file, so it tells what was copied.
int64_t count_in_file(const std::string& path, const std::string& sql) {
  auto reader = db::Connection::open("file:" + path + "?mode=ro&immutable=1");
  if (!reader.ok()) {
    ADD_FAILURE() << reader.error_text();
    return -1;
  }
  return query_int(*reader, sql);
}

// The deletion's log is in the database file by the time the command answers,
// and the shared connection's automatic checkpoint works again afterwards,
// whether the deletion went through or failed: a commit past its window
// lands in the file at once, so the log does not grow without bound.
TEST(DeleteUncategorized, TheLogIsCopiedByTheAnswerAndTheAutomaticCheckpointIsBackOn) {
  constexpr const char* kPastTheWindow =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500)"
      "INSERT INTO scratch SELECT randomblob(3000) FROM n;";
  for (bool locked_elsewhere : {false, true}) {
    SCOPED_TRACE(locked_elsewhere ? "a deletion that fails" : "a deletion");
    testing::TestApp t;
    db::Connection& conn = t.unlocked_connection();
    const std::string file = conn.file_name();
    fill_activity(conn, 4000);
    exec_or_fail(conn, "CREATE TABLE scratch(b BLOB); PRAGMA wal_checkpoint(TRUNCATE);");
    ASSERT_EQ(count_in_file(file, "SELECT count(*) FROM uncategorized_triggers"), 1200);

    auto holder = db::Connection::open(file);
    ASSERT_TRUE(holder.ok()) << holder.error_text();
    if (locked_elsewhere) {
      exec_or_fail(*holder, "BEGIN IMMEDIATE");
      conn.set_busy_timeout(std::chrono::milliseconds(0));
    }
    auto r = commands::delete_all_uncategorized_triggers(
        *t.app, Args("delete_all_uncategorized_triggers", Json::object()));
    if (locked_elsewhere) {
      EXPECT_FALSE(r.ok());
      exec_or_fail(*holder, "ROLLBACK");
    } else {
      ASSERT_TRUE(r.ok()) << r.error_text();
      EXPECT_EQ(count_in_file(file, "SELECT count(*) FROM uncategorized_triggers"), 0);
    }
    exec_or_fail(conn, kPastTheWindow);
    EXPECT_EQ(count_in_file(file, "SELECT count(*) FROM scratch"), 1500);
  }
}

}  // namespace
}  // namespace tamolu
