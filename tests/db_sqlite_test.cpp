#include "db/sqlite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "db/database.h"
#include "support/test_support.h"

namespace tamolu::db {
namespace {

Connection memory() {
  auto c = Connection::open(":memory:");
  EXPECT_TRUE(c.ok());
  return std::move(c).value();
}

TEST(Sqlite, WrapperTextsAreTheOnesCallersSee) {
  Connection c = memory();
  testing::exec_or_fail(c, "CREATE TABLE t(id INTEGER, name TEXT); INSERT INTO t VALUES(NULL, 'x');");
  auto none = query_row(c, "SELECT id FROM t WHERE name = ?", [](Statement& s) { return s.get_int64(0); },
                        std::string("missing"));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error_text(), "Query returned no rows");

  auto rows = c.execute("SELECT 1");
  ASSERT_FALSE(rows.ok());
  EXPECT_EQ(rows.error_text(), "Execute returned results - did you mean to call query?");

  auto null_id = query_row(c, "SELECT id FROM t", [](Statement& s) { return s.get_int64(0); });
  ASSERT_FALSE(null_id.ok());
  EXPECT_EQ(null_id.error_text(), "Invalid column type Null at index: 0, name: id");

  auto text_as_bool = query_row(c, "SELECT name FROM t", [](Statement& s) { return s.get_bool(0); });
  ASSERT_FALSE(text_as_bool.ok());
  EXPECT_EQ(text_as_bool.error_text(), "Invalid column type Text at index: 0, name: name");
}

TEST(Sqlite, TransactionRollsBackUnlessCommitted) {
  Connection c = memory();
  testing::exec_or_fail(c, "CREATE TABLE t(v INTEGER UNIQUE)");
  {
    auto tx = Transaction::begin(c);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES(1)").ok());
    // A failed statement inside the transaction: the guard must still end it.
    EXPECT_FALSE(c.execute("INSERT INTO t VALUES(1)").ok());
  }
  EXPECT_FALSE(c.in_transaction());
  EXPECT_EQ(testing::query_int(c, "SELECT COUNT(*) FROM t"), 0);
  {
    auto tx = Transaction::begin(c);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES(?)", int64_t{2}).ok());
    ASSERT_TRUE(tx->commit().ok());
  }
  EXPECT_EQ(testing::query_int(c, "SELECT COUNT(*) FROM t"), 1);
}

TEST(Sqlite, ParametersAreBoundNeverPasted) {
  Connection c = memory();
  testing::exec_or_fail(c, "CREATE TABLE t(name TEXT)");
  std::string hostile = "x'); DROP TABLE t; --";
  ASSERT_TRUE(c.execute("INSERT INTO t VALUES(?1)", hostile).ok());
  auto back = query_row(c, "SELECT name FROM t", [](Statement& s) { return s.get_text(0); });
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, hostile);
  // Pragma values are quoted as literals.
  EXPECT_TRUE(c.set_pragma_text("journal_mode", "MEMORY").ok());
}

}  // namespace
}  // namespace tamolu::db
