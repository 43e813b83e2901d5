#include "db/known_spans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tamolu::db {
namespace {

using testing::exec_or_fail;

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr const char* kSchema =
    "CREATE TABLE triggers(id INTEGER PRIMARY KEY, title TEXT, date_to DATETIME NOT NULL);";

Connection open_file(const std::filesystem::path& path) {
  auto c = Connection::open(path.string());
  EXPECT_TRUE(c.ok()) << c.error_text();
  return std::move(c).value();
}

// Writes spans of the ids listed (separated by commas), each ending in id
// order.
void spans(Connection& c, const std::string& ids) {
  exec_or_fail(c, "INSERT INTO triggers(id, title, date_to) SELECT value, 't' || value, "
                  "printf('e%05d', value) FROM json_each('[" + ids + "]');");
}

// A file whose spans are 1..20 but 5, told once so that the record is warm
// before a change.
struct Spans {
  Spans() {
    exec_or_fail(conn, std::string("PRAGMA journal_mode = WAL;") + kSchema);
    spans(conn, "1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20");
    EXPECT_EQ(told(), truth());
    EXPECT_TRUE(told_ends_follow_ids());
  }

  std::vector<int64_t> truth() {
    std::vector<int64_t> ids;
    EXPECT_TRUE(query_each(conn, "SELECT id FROM triggers ORDER BY id DESC;", [&](Statement& s) {
                  ids.push_back(sqlite3_column_int64(s.raw(), 0));
                  return Status{};
                }).ok());
    return ids;
  }
  // The ids the record holds, highest first; {-1} when it has none to give.
  std::vector<int64_t> told() {
    auto present = known.current(conn);
    EXPECT_TRUE(present.ok()) << present.error_text();
    if (!present.ok() || !*present) return {-1};
    std::vector<int64_t> ids;
    EXPECT_TRUE((*present)->descending(kMin, kMax, 0, [&](int64_t id) -> Result<bool> {
      ids.push_back(id);
      return true;
    }).ok());
    EXPECT_EQ((*present)->members, static_cast<int64_t>(ids.size()));
    return ids;
  }
  // Whether the spans in end order come in id order: as the record tells it
  // and as the table has it.
  bool told_ends_follow_ids() {
    auto present = known.current(conn);
    EXPECT_TRUE(present.ok() && *present);
    auto follows = known.ends_follow_ids(conn);
    EXPECT_TRUE(follows.ok()) << follows.error_text();
    return follows.ok() && *follows;
  }
  bool ends_follow_ids() {
    std::vector<int64_t> ids;
    EXPECT_TRUE(query_each(conn, "SELECT id FROM triggers ORDER BY date_to, id;", [&](Statement& s) {
                  ids.push_back(sqlite3_column_int64(s.raw(), 0));
                  return Status{};
                }).ok());
    return std::is_sorted(ids.begin(), ids.end());
  }

  testing::TempDir dir;
  std::filesystem::path file = dir.path() / "spans.sqlite3";
  Connection conn = open_file(file);
  KnownSpans known;
};

TEST(KnownSpans, FollowEveryWayTheTableChanges) {
  struct Case {
    const char* what;
    std::function<void(Spans&)> change;
  };
  // Most changes keep the count and the bounds, and writes that roll back
  // only add spans, so that only the way the record learns of each change
  // can tell it.
  const Case cases[] = {
      {"a span deleted, another written",
       [](Spans& f) { exec_or_fail(f.conn, "DELETE FROM triggers WHERE id = 7;");
                               spans(f.conn, "5"); }},
      {"spans written above the highest, as the tracker does",
       [](Spans& f) { spans(f.conn, "21, 22, 40"); }},
      {"a span written below the lowest", [](Spans& f) { spans(f.conn, "-3"); }},
      {"more spans written than are worth a lookup each",
       [](Spans& f) {
         exec_or_fail(f.conn, "WITH RECURSIVE n(i) AS (SELECT 21 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < 6000) INSERT INTO triggers(id, date_to) SELECT i, 'd' "
                              "FROM n;");
       }},
      {"writes of a transaction rolled back",
       [](Spans& f) {
         exec_or_fail(f.conn, "BEGIN; INSERT INTO triggers(id, date_to) VALUES (5, 'd'), "
                              "(21, 'd'); ROLLBACK;");
       }},
      {"writes of a savepoint rolled back",
       [](Spans& f) {
         exec_or_fail(f.conn, "BEGIN; INSERT INTO triggers(id, date_to) VALUES (30, 'd');"
                              "SAVEPOINT s; INSERT INTO triggers(id, date_to) VALUES (5, 'd');"
                              "ROLLBACK TO s; COMMIT;");
       }},
      {"a statement that failed half-way",
       [](Spans& f) {
         EXPECT_FALSE(f.conn.exec_batch("INSERT INTO triggers(id, date_to) VALUES (5, 'd'), "
                                        "(6, 'd');").ok());
       }},
      {"the record asked inside a transaction that then rolls back",
       [](Spans& f) {
         exec_or_fail(f.conn, "BEGIN; INSERT INTO triggers(id, date_to) VALUES (5, 'd');");
         EXPECT_EQ(f.told(), std::vector<int64_t>{-1});
         exec_or_fail(f.conn, "ROLLBACK;");
       }},
      {"the table emptied in one step, then refilled",
       [](Spans& f) {
         exec_or_fail(f.conn, "DELETE FROM triggers;");
         spans(f.conn, "1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20");
       }},
      {"a span moved to another id",
       [](Spans& f) { exec_or_fail(f.conn, "UPDATE triggers SET id = 5 WHERE id = 7;"); }},
      {"a REPLACE over another unique index",
       [](Spans& f) {
         exec_or_fail(f.conn, "CREATE UNIQUE INDEX triggers_by_title ON triggers(title);");
         EXPECT_EQ(f.told(), f.truth());
         exec_or_fail(f.conn, "INSERT OR REPLACE INTO triggers(id, title, date_to) VALUES "
                              "(5, 't7', 'd');");
       }},
      {"another connection's commit",
       [](Spans& f) {
         Connection other = open_file(f.file);
         exec_or_fail(other, "DELETE FROM triggers WHERE id = 7;");
         spans(other, "5");
       }},
      {"a copy over the database by the backup API",
       [](Spans& f) {
         Connection source = open_file(f.dir.path() / "source.sqlite3");
         exec_or_fail(source, kSchema);
         spans(source, "1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20");
         sqlite3_backup* b = sqlite3_backup_init(f.conn.raw(), "main", source.raw(), "main");
         ASSERT_NE(b, nullptr);
         EXPECT_EQ(sqlite3_backup_step(b, -1), SQLITE_DONE);
         EXPECT_EQ(sqlite3_backup_finish(b), SQLITE_OK);
       }},
      {"a new connection in the place of the old",
       [](Spans& f) {
         f.conn = open_file(f.file);
         exec_or_fail(f.conn, "DELETE FROM triggers WHERE id = 7;");
         spans(f.conn, "5");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Spans f;
    c.change(f);
    EXPECT_EQ(f.told(), f.truth());
    if (f.told() != std::vector<int64_t>{-1})
      EXPECT_EQ(f.told_ends_follow_ids(), f.ends_follow_ids());
  }
}

TEST(KnownSpans, EndOrderFollowsIdsUntilAWriteBreaksIt) {
  struct Case {
    const char* what;
    const char* sql;
    bool follows;
  };
  const Case cases[] = {
      {"a span ending after the highest", "INSERT INTO triggers(id, date_to) VALUES (21, 'e00021');",
       true},
      {"a span in a gap, ending between its neighbours",
       "INSERT INTO triggers(id, date_to) VALUES (5, 'e00005');", true},
      {"a span deleted", "DELETE FROM triggers WHERE id = 9;", true},
      {"a span ending before the one below it",
       "INSERT INTO triggers(id, date_to) VALUES (21, 'e00003');", false},
      {"a span in a gap, ending after the one above it",
       "INSERT INTO triggers(id, date_to) VALUES (5, 'e00006x');", false},
      {"an end moved past the next span's", "UPDATE triggers SET date_to = 'e00008' WHERE id = 6;",
       false},
      {"an end stored as a number", "INSERT INTO triggers(id, date_to) VALUES (21, 30);", false},
      {"an out-of-order span rolled back",
       "BEGIN; INSERT INTO triggers(id, date_to) VALUES (21, 'e00001'); ROLLBACK;", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Spans f;
    exec_or_fail(f.conn, c.sql);
    EXPECT_EQ(f.ends_follow_ids(), c.follows);
    EXPECT_EQ(f.told_ends_follow_ids(), c.follows);
  }
}

TEST(KnownSpans, ReadOverFullChunksEmptyOnesAndGappedOnes) {
  // From the top: full chunks of ids, an empty stretch, a chunk with one
  // gap, then gaps in every chunk, so that the read turns to a plain walk.
  Spans f;
  exec_or_fail(f.conn, "DELETE FROM triggers;"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "90000) INSERT INTO triggers(id, date_to) SELECT i, 'd' FROM n WHERE "
                       "(i > 50000 OR i % 7 <> 0) AND i NOT BETWEEN 60000 AND 70000 AND i <> 55555;");
  Connection fresh = open_file(f.file);
  KnownSpans known;
  auto present = known.current(fresh);
  ASSERT_TRUE(present.ok() && *present);
  std::vector<int64_t> ids;
  ASSERT_TRUE((*present)->descending(kMin, kMax, 0, [&](int64_t id) -> Result<bool> {
    ids.push_back(id);
    return true;
  }).ok());
  EXPECT_EQ(ids, f.truth());
}

TEST(KnownSpans, NoneWhileTheIdsLieTooFarApart) {
  Spans f;
  spans(f.conn, "4000000000");
  EXPECT_EQ(f.told(), std::vector<int64_t>{-1});
  exec_or_fail(f.conn, "DELETE FROM triggers WHERE id = 4000000000;");
  EXPECT_EQ(f.told(), f.truth());
}

}  // namespace
}  // namespace tamolu::db
