#include "db/checkpoint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace tamolu::db {
namespace {

namespace fs = std::filesystem;
using testing::exec_or_fail;

// Past the automatic checkpoint's window (1000 pages) in one commit.
constexpr const char* kBigCommit =
    "BEGIN;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500)"
    "INSERT INTO t SELECT randomblob(3000) FROM n;"
    "COMMIT;";

// In WAL mode only a checkpoint writes the database file, so its size tells
// whether the log was copied into it.
TEST(Checkpoint, ACommitLeavesTheLogToTheCopyThatIsComing) {
  testing::TempDir dir;
  const fs::path path = dir.path() / "data.sqlite3";
  auto conn = Connection::open(path.string());
  ASSERT_TRUE(conn.ok()) << conn.error_text();
  exec_or_fail(*conn, "PRAGMA journal_mode = WAL; CREATE TABLE t(b BLOB);");
  ASSERT_TRUE(install_auto_checkpoint(*conn).ok());
  const auto empty = fs::file_size(path);

  {
    CheckpointComing coming;
    exec_or_fail(*conn, kBigCommit);
    EXPECT_EQ(fs::file_size(path), empty);
    ASSERT_TRUE(checkpoint_wal(path.string()).ok());
  }
  const auto copied = fs::file_size(path);
  EXPECT_GT(copied, empty + 1500 * 3000);
  // Reads the file alone, past the log.
  auto reader = Connection::open("file:" + path.string() + "?mode=ro&immutable=1");
  ASSERT_TRUE(reader.ok()) << reader.error_text();
  EXPECT_EQ(testing::query_int(*reader, "SELECT count(*) FROM t"), 1500);

  // With no copy coming, the commit copies the log itself, as SQLite's own does.
  exec_or_fail(*conn, kBigCommit);
  EXPECT_GT(fs::file_size(path), copied + 1500 * 3000);

  // A file that is not there is not made.
  EXPECT_FALSE(checkpoint_wal((dir.path() / "missing.sqlite3").string()).ok());
  EXPECT_FALSE(fs::exists(dir.path() / "missing.sqlite3"));
}

}  // namespace
}  // namespace tamolu::db
