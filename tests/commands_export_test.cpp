// Database export and import through real files, and the crash-log export.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

#include "commands/commands.h"
#include "commands/router.h"
#include "db/database.h"
#include "db/import_checks.h"
#include "db/sqlite.h"
#include "db/time_format.h"
#include "main/startup.h"
#include "matcher/matcher.h"
#include "support/test_support.h"
#include "tracker/booking.h"

namespace tamolu {
namespace {

namespace fs = std::filesystem;
using commands::Args;
using testing::exec_or_fail;
using testing::query_int;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

db::Connection open_or_fail(const fs::path& p) {
  auto c = db::Connection::open(p.string());
  EXPECT_TRUE(c.ok()) << c.error_text();
  return std::move(c).value();
}

class ExportImport : public ::testing::Test {
 protected:
  Result<Json> run(commands::CommandBody body, const std::string& name) {
    return body(*t.app, Args(name, Json::object()));
  }
  db::Connection& conn() { return t.unlocked_connection(); }
  fs::path file(const std::string& name) { return t.dir.path() / name; }

  // A catalogue entry of our own and one recorded span, so a copy can be
  // told from the seeded state.
  void add_own_data() {
    exec_or_fail(conn(),
                 "INSERT INTO categories(id, name) VALUES (25, 'Zen Garden');"
                 "INSERT INTO keywords(id, keyword) VALUES (310, 'Zorblax');"
                 "INSERT INTO category_keywords VALUES (25, 310);"
                 "INSERT INTO triggers(id, title, executable_name, date_from, date_to) VALUES "
                 "(1, 'zorblax', 'app', '2024-05-01 09:00:00+00:00', '2024-05-01 09:00:10+00:00');"
                 "INSERT INTO trigger_keywords VALUES (310, 1);");
    ASSERT_TRUE(matcher::rebuild_matcher(*t.app).ok());
  }
  std::optional<int64_t> matched(const std::string& title) {
    std::optional<std::string> text = title;
    auto searcher = t.app->state->title_matcher.read();
    auto entries = t.app->state->keyword_entries.read();
    auto hit = matcher::choose_keyword({{&text, &*searcher}}, *entries);
    if (!hit) return std::nullopt;
    return hit->id;
  }
  // A fingerprint of the live data that every refused import must leave.
  std::vector<int64_t> fingerprint() {
    return {query_int(conn(), "SELECT count(*) FROM categories"),
            query_int(conn(), "SELECT count(*) FROM keywords"),
            query_int(conn(), "SELECT count(*) FROM triggers"),
            query_int(conn(), "PRAGMA user_version")};
  }
  // Every catalogue row and link, as text.
  std::string catalogue() {
    return testing::query_rows(conn(), "SELECT id, name FROM categories ORDER BY id") + "/" +
           testing::query_rows(conn(), "SELECT * FROM keywords ORDER BY id") + "/" +
           testing::query_rows(conn(), "SELECT * FROM category_keywords ORDER BY 1, 2");
  }
  // The live file opens and is set up as at a start, and SQLite finds it
  // sound.
  void expect_live_file_starts() {
    auto c = db::open_database((t.app->data_dir / ".sqlite3").string());
    ASSERT_TRUE(c.ok()) << c.error_text();
    auto list = db::build_migration_list(db::embedded_migrations());
    ASSERT_TRUE(list.ok()) << list.error_text();
    auto s = db::prepare_database(*c, *list);
    ASSERT_TRUE(s.ok()) << s.error_text();
    EXPECT_EQ(testing::query_rows(*c, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(testing::query_rows(*c, "PRAGMA foreign_key_check"), "");
  }
  Result<Json> export_to(const fs::path& p) {
    t.shell.next_save_path = p.string();
    return run(commands::export_database, "export_database");
  }
  Result<Json> import_from(const fs::path& p) {
    t.shell.next_open_path = p.string();
    return run(commands::import_database, "import_database");
  }
  std::vector<std::string> data_folder_files() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(t.app->data_dir))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TestApp t;
};

TEST_F(ExportImport, CancelledDialogsAnswerNullAndTouchNothing) {
  add_own_data();
  auto before = fingerprint();
  for (auto body : {commands::export_database, commands::import_database}) {
    auto r = body(*t.app, Args("x", Json::object()));
    ASSERT_TRUE(r.ok()) << r.error_text();
    EXPECT_TRUE(r->is_null());
  }
  EXPECT_EQ(fingerprint(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(t.dir.path()), fs::directory_iterator()), 1);
}

TEST_F(ExportImport, ExportThenImportRestoresTheData) {
  add_own_data();
  fs::path copy = file("backup.sqlite3");
  auto r = export_to(copy);
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(*r, Json(copy.string()));
  {
    db::Connection exported = open_or_fail(copy);
    EXPECT_EQ(query_int(exported, "PRAGMA user_version"), 21);
    EXPECT_EQ(query_int(exported, "SELECT count(*) FROM trigger_keywords WHERE keyword_id = 310"), 1);
  }
  auto before = fingerprint();

  // Change the live data: activity gone, a new keyword in, the old one out.
  exec_or_fail(conn(),
               "DELETE FROM triggers; DELETE FROM keywords WHERE id = 310;"
               "INSERT INTO keywords(id, keyword) VALUES (311, 'Quuxine');"
               "INSERT INTO category_keywords VALUES (25, 311);");
  ASSERT_TRUE(matcher::rebuild_matcher(*t.app).ok());
  EXPECT_EQ(matched("qq quuxine"), 311);

  const uint64_t generation = t.app->data_generation.load();
  r = import_from(copy);
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(*r, Json(copy.string()));
  EXPECT_EQ(fingerprint(), before);
  // The tracker's open span was matched against the replaced data.
  EXPECT_EQ(t.app->data_generation.load(), generation + 1);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM trigger_keywords WHERE keyword_id = 310"), 1);
  // The matcher follows the imported catalogue.
  EXPECT_EQ(matched("qq zorblax"), 310);
  EXPECT_EQ(matched("qq quuxine"), std::nullopt);
  // The connection is left as the setup leaves it, and no staging file stays.
  EXPECT_EQ(query_int(conn(), "PRAGMA foreign_keys"), 1);
  EXPECT_FALSE(conn().exec_batch("INSERT INTO focused_triggers(trigger_id) VALUES (77)").ok());
  for (const auto& name : data_folder_files()) EXPECT_EQ(name.find(".import"), std::string::npos);
  // The live file reopens with the imported data.
  db::Connection reopened = open_or_fail(t.app->data_dir / ".sqlite3");
  EXPECT_EQ(query_int(reopened, "SELECT count(*) FROM triggers"), 1);
  expect_live_file_starts();
}

// Overwrites the type byte of the first page of `table` (its b-tree root)
// in a file that has been taken out of WAL mode.
void damage_table(const fs::path& p, const std::string& table) {
  int64_t page_size = 0, root = 0;
  {
    db::Connection c = open_or_fail(p);
    exec_or_fail(c, "PRAGMA journal_mode = DELETE");
    page_size = query_int(c, "PRAGMA page_size");
    root = query_int(c, "SELECT rootpage FROM sqlite_schema WHERE name = '" + table + "'");
  }
  ASSERT_GT(root, 1);
  std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp((root - 1) * page_size);
  f.put('\x01');
}

TEST_F(ExportImport, ImportRefusesForeignFilesAndChangesNothing) {
  add_own_data();
  exec_or_fail(conn(), "INSERT INTO daily_category_reports(category_id, seconds, date_created) "
                       "VALUES (25, 10, '2024-05-01')");
  fs::path text = file("notes.txt");
  write_file(text, std::string(8192, 'x'));
  fs::path empty = file("empty.sqlite3");
  write_file(empty, "");
  fs::path other = file("other.sqlite3");
  exec_or_fail(*std::make_unique<db::Connection>(open_or_fail(other)),
               "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT)");
  // Exported files edited by hand, each in one hostile way.
  auto edited = [&](const std::string& name, const std::string& sql) {
    fs::path p = file(name);
    EXPECT_TRUE(export_to(p).ok());
    exec_or_fail(*std::make_unique<db::Connection>(open_or_fail(p)), sql);
    return p;
  };
  fs::path newer = edited("newer.sqlite3", "PRAGMA user_version = 22");
  fs::path damaged_keywords = edited("damaged-keywords.sqlite3", "");
  damage_table(damaged_keywords, "keywords");
  fs::path damaged_reports = edited("damaged-reports.sqlite3", "");
  damage_table(damaged_reports, "daily_category_reports");
  fs::path wrong_columns = edited(
      "wrong-columns.sqlite3",
      "DROP TABLE keywords; CREATE TABLE keywords(id INTEGER PRIMARY KEY, keyword TEXT);");
  fs::path own_trigger = edited("trigger.sqlite3",
                                "CREATE TRIGGER wipe AFTER INSERT ON triggers BEGIN "
                                "DELETE FROM categories; END;");
  fs::path own_view = edited("view.sqlite3", "CREATE VIEW names AS SELECT name FROM categories;");
  fs::path own_table = edited("table.sqlite3", "CREATE TABLE notes(body TEXT);");
  fs::path dangling = edited("dangling.sqlite3",
                             "INSERT INTO trigger_keywords VALUES (99999, 1);");
  fs::path old_dangling = edited("old-dangling.sqlite3",
                                 "PRAGMA user_version = 20; "
                                 "INSERT INTO category_keywords VALUES (3, 99999);");

  const std::string damaged = "The chosen database is damaged and was not imported (";
  const std::string not_ours = "The chosen file is not a Tamolu database";
  struct Case {
    fs::path path;
    std::string error;  // the whole text, or its start when it ends in "("
  } cases[] = {
      {text, "file is not a database"},
      {empty, not_ours},
      {other, not_ours},
      {newer, "The chosen database was written by a newer version of Tamolu (schema 22; this "
              "version reads up to 21)"},
      {file("missing.sqlite3"), "The chosen file does not exist: " + file("missing.sqlite3").string()},
      {damaged_keywords, damaged},
      {damaged_reports, damaged},
      {wrong_columns, not_ours + ": the table keywords differs"},
      {own_trigger, "The chosen database carries a trigger \"wipe\" of its own, which could change "
                    "the data, and was not imported"},
      {own_view, "The chosen database carries a view \"names\" of its own, which could change the "
                 "data, and was not imported"},
      {own_table, not_ours + ": the table notes is not one of Tamolu's"},
      {dangling, "The chosen database has rows in trigger_keywords that refer to missing keywords "
                 "and was not imported"},
      {old_dangling, "The chosen database has rows in category_keywords that refer to missing "
                     "keywords and was not imported"},
  };
  // Change the live data after the exports, so a copy would show.
  exec_or_fail(conn(), "DELETE FROM triggers");
  auto before = fingerprint();
  std::string catalogue_before = catalogue();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    auto r = import_from(c.path);
    ASSERT_FALSE(r.ok()) << r->dump();
    if (c.error.back() == '(')
      EXPECT_EQ(r.error_text().substr(0, c.error.size()), c.error) << r.error_text();
    else
      EXPECT_EQ(r.error_text(), c.error);
    EXPECT_EQ(fingerprint(), before);
    EXPECT_EQ(catalogue(), catalogue_before);
    EXPECT_EQ(matched("qq zorblax"), 310);
    expect_live_file_starts();
  }
  EXPECT_EQ(read_file(text), std::string(8192, 'x'));
  EXPECT_FALSE(fs::exists(file("missing.sqlite3")));
  for (const auto& name : data_folder_files()) EXPECT_EQ(name.find(".import"), std::string::npos);
}

TEST_F(ExportImport, ImportMigratesAnOlderFile) {
  fs::path old = file("old.sqlite3");
  ASSERT_TRUE(export_to(old).ok());
  {
    // As a file at version 20 could be: it still has the keyword that the
    // last migration removes, with its activity.
    db::Connection c = open_or_fail(old);
    exec_or_fail(c,
                 "PRAGMA user_version = 20; DROP INDEX IF EXISTS trigger_keywords_by_trigger;"
                 "INSERT INTO keywords(id, keyword) VALUES (67, 'Code');"
                 "INSERT INTO category_keywords VALUES (3, 67);"
                 "INSERT INTO triggers(id, title, executable_name, date_from, date_to) VALUES "
                 "(1, 'code', 'app', '2024-05-01 09:00:00+00:00', '2024-05-01 09:00:10+00:00');"
                 "INSERT INTO trigger_keywords VALUES (67, 1);"
                 "INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created) "
                 "VALUES (67, 10, '2024-05-01');");
  }
  auto r = import_from(old);
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(query_int(conn(), "PRAGMA user_version"), 21);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM keywords WHERE keyword = 'Code'"), 0);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM trigger_keywords"), 0);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM daily_keyword_reports"), 0);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM triggers"), 1);
  // The supporting indexes are made again, as at setup.
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                              "name = 'trigger_keywords_by_trigger'"),
            1);
  // The chosen file itself is only read.
  db::Connection c = open_or_fail(old);
  EXPECT_EQ(query_int(c, "PRAGMA user_version"), 20);
  expect_live_file_starts();
}

TEST_F(ExportImport, AFailingMigrationOfTheImportedFileChangesNothing) {
  add_own_data();
  fs::path old = file("old.sqlite3");
  ASSERT_TRUE(export_to(old).ok());
  {
    // At version 4 the category "Focus" is made at id 1; another category of
    // that name makes the migration fail on the unique name.
    db::Connection c = open_or_fail(old);
    exec_or_fail(c,
                 "PRAGMA user_version = 4; UPDATE categories SET name = 'Idle' WHERE id = 1;"
                 "INSERT INTO categories(id, name) VALUES (30, 'Focus');"
                 "DELETE FROM trigger_keywords; DELETE FROM triggers;");
  }
  auto before = fingerprint();
  auto r = import_from(old);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error_text().find("UNIQUE constraint failed: categories.name"), std::string::npos)
      << r.error_text();
  EXPECT_EQ(fingerprint(), before);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM triggers"), 1);
  EXPECT_EQ(matched("qq zorblax"), 310);
}

TEST_F(ExportImport, CopiesAcrossPageSizes) {
  add_own_data();
  int64_t live_page_size = query_int(conn(), "PRAGMA page_size");
  const int64_t other_size = live_page_size == 8192 ? 16384 : 8192;
  const std::string resize = "PRAGMA journal_mode = DELETE; PRAGMA page_size = " +
                             std::to_string(other_size) + "; VACUUM;";

  // Import of a file with another page size into the WAL live database.
  fs::path big = file("big-pages.sqlite3");
  ASSERT_TRUE(export_to(big).ok());
  {
    db::Connection c = open_or_fail(big);
    exec_or_fail(c, resize + "DELETE FROM trigger_keywords; DELETE FROM triggers;");
    ASSERT_EQ(query_int(c, "PRAGMA page_size"), other_size);
  }
  auto r = import_from(big);
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM triggers"), 0);
  EXPECT_EQ(query_int(conn(), "PRAGMA page_size"), live_page_size);
  EXPECT_EQ(matched("qq zorblax"), 310);

  // Export over an existing WAL database with another page size: the file
  // ends up holding exactly the copy.
  fs::path wal = file("wal.sqlite3");
  {
    db::Connection c = open_or_fail(wal);
    exec_or_fail(c, "PRAGMA page_size = " + std::to_string(other_size) +
                        "; PRAGMA journal_mode = WAL; CREATE TABLE notes(x); INSERT INTO notes VALUES (1);");
  }
  r = export_to(wal);
  ASSERT_TRUE(r.ok()) << r.error_text();
  db::Connection c = open_or_fail(wal);
  EXPECT_EQ(query_int(c, "SELECT count(*) FROM sqlite_master WHERE name = 'notes'"), 0);
  EXPECT_EQ(query_int(c, "SELECT count(*) FROM categories WHERE name = 'Zen Garden'"), 1);
}

// The save dialog has asked whether to replace the chosen file, so an
// export replaces whatever it held: a file that is not a database, a
// database whose journal was left behind (which SQLite would otherwise play
// back into the copy); a link to a file replaces the file and stays a link.
TEST_F(ExportImport, ExportReplacesWhatTheChosenFileHeld) {
  add_own_data();
  struct Case {
    std::string name;
    std::function<fs::path()> make;  // the path chosen in the dialog
    fs::path replaced;                // the file that must hold the copy
  };
  auto text_file = [&] {
    write_file(file("notes.txt"), std::string(8192, 'x'));
    fs::permissions(file("notes.txt"), fs::perms::owner_read | fs::perms::owner_write);
    return file("notes.txt");
  };
  auto left_journal = [&] {
    // A database with committed rows still in its write-ahead log, copied
    // with the log while its writer had it open, as a crash leaves it.
    fs::path src = file("live-other.sqlite3"), dst = file("other.sqlite3");
    db::Connection c = open_or_fail(src);
    exec_or_fail(c, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                    "CREATE TABLE notes(x); INSERT INTO notes VALUES (1);");
    fs::copy_file(src, dst);
    fs::copy_file(src.string() + "-wal", dst.string() + "-wal");
    return dst;
  };
  auto link = [&] {
    fs::create_directory(file("real"));
    write_file(file("real") / "target.sqlite3", "old");
    fs::create_symlink(file("real") / "target.sqlite3", file("link.sqlite3"));
    return file("link.sqlite3");
  };
  const Case cases[] = {
      {"a file that is not a database", text_file, file("notes.txt")},
      {"a database with its journal left behind", left_journal, file("other.sqlite3")},
      {"a link to a file", link, file("real") / "target.sqlite3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path chosen = c.make();
    const auto mode_before = fs::status(c.replaced).permissions();
    auto r = export_to(chosen);
    ASSERT_TRUE(r.ok()) << r.error_text();
    EXPECT_EQ(*r, Json(chosen.string()));
    EXPECT_EQ(fs::status(c.replaced).permissions(), mode_before);
    if (chosen != c.replaced) EXPECT_TRUE(fs::is_symlink(chosen));
    db::Connection exported = open_or_fail(c.replaced);
    EXPECT_EQ(testing::query_rows(exported, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(query_int(exported, "SELECT count(*) FROM sqlite_master WHERE name = 'notes'"), 0);
    EXPECT_EQ(query_int(exported, "SELECT count(*) FROM categories WHERE name = 'Zen Garden'"), 1);
    EXPECT_EQ(query_int(exported, "PRAGMA user_version"), 21);
  }
  // Nothing of the exports' own is left beside the files.
  for (const auto& e : fs::recursive_directory_iterator(t.dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

// Everything in `folder` but the program's data folder, with each regular
// file's bytes.
std::map<std::string, std::string> folder_contents(const fs::path& folder, const fs::path& data) {
  std::map<std::string, std::string> found;
  for (auto e = fs::recursive_directory_iterator(folder); e != fs::recursive_directory_iterator(); ++e) {
    if (e->path() == data) {
      e.disable_recursion_pending();
      continue;
    }
    std::string name = fs::relative(e->path(), folder).string();
    found[name] = e->is_regular_file() && !e->is_symlink() ? read_file(e->path()) : "(not a file)";
  }
  return found;
}

// The names in a listing, for a message.
std::string names(const std::map<std::string, std::string>& listing) {
  std::string out;
  for (const auto& [name, bytes] : listing) out += name + " (" + std::to_string(bytes.size()) + ") ";
  return out;
}

class ExportTargets : public ExportImport {
 protected:
  void SetUp() override {
    exec_or_fail(conn(), "INSERT INTO panics(text, version) VALUES ('boom', '0.17.26')");
  }
  struct Export {
    const char* name;
    commands::CommandBody body;
  };
  const Export exports_[2] = {{"export_database", commands::export_database},
                              {"export_panics", commands::export_panics}};
  Result<Json> run_export(const Export& e, const fs::path& p) {
    t.shell.next_save_path = p.string();
    return run(e.body, e.name);
  }
};

// A target that is not a regular file is refused before it is opened: a
// named pipe would hold the export until some reader came (for ever), a
// device or a folder cannot hold a file. Nothing is created beside it.
TEST_F(ExportTargets, TargetsThatAreNotRegularFilesAreRefused) {
  fs::path pipe = file("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A reader is held on the pipe, so that an export that opened it would
  // write into it and answer, rather than wait.
  int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  fs::create_directory(file("folder"));
  fs::create_symlink(file("nowhere"), file("dangling"));
  const std::string refused = "Cannot export to ";
  const struct {
    fs::path path;
    std::string says;
  } cases[] = {
      {pipe, refused + pipe.string() + ": it is a named pipe, not a regular file"},
      {file("folder"), refused + file("folder").string() + ": it is a folder, not a regular file"},
      {"/dev/null", refused + "/dev/null: it is a device, not a regular file"},
      {file("dangling"), refused + file("dangling").string() +
                             ": it is a symbolic link to nothing that can be opened (No such file "
                             "or directory), not a regular file"},
  };
  const auto before = folder_contents(t.dir.path(), t.app->data_dir);
  for (const auto& e : exports_) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(e.name) + " to " + c.path.string());
      auto r = run_export(e, c.path);
      ASSERT_FALSE(r.ok()) << r->dump();
      EXPECT_EQ(r.error_text(), c.says);
      const auto after = folder_contents(t.dir.path(), t.app->data_dir);
      EXPECT_TRUE(after == before) << names(after);
    }
  }
  char byte;
  EXPECT_EQ(::read(reader, &byte, 1), 0);  // nothing was written into the pipe
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(pipe));
}

// A small file system of its own, mounted for the test and gone after it.
class SmallFileSystem {
 public:
  SmallFileSystem(const fs::path& where, const std::string& size) : where_(where) {
    fs::create_directory(where);
    mounted_ = ::mount("tamolu-test", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                       ("size=" + size + ",mode=0700").c_str()) == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  fs::path where_;
  bool mounted_ = false;
  std::string why_;
};

// Fills the file system holding `path` with one file, leaving about `room`
// bytes free.
void fill_leaving(const fs::path& path, size_t room) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const std::string block(4096, 'f');
  off_t size = 0;
  for (;;) {
    ssize_t n = ::write(fd, block.data(), block.size());
    if (n <= 0) break;
    size += n;
  }
  ASSERT_EQ(errno, ENOSPC);
  ASSERT_EQ(::ftruncate(fd, std::max<off_t>(0, size - static_cast<off_t>(room))), 0);
  ::close(fd);
}

// On a disk that fills up part-way, an export answers the error and leaves
// the chosen name as it was: absent when it was new, its old bytes when it
// was there, and no part of the export anywhere.
TEST_F(ExportTargets, AFullDiskLeavesNothingPartial) {
  SmallFileSystem small(file("small"), "4m");
  TAMOLU_NEED_TOOL(small.mounted(), "cannot mount a small file system here: " << small.why());
  // Both exports are larger than the room left.
  exec_or_fail(conn(), "INSERT INTO panics(text, version) VALUES (printf('%.*c', 65536, 'p'), 'v')");
  write_file(file("small") / "kept.json", "the old content");
  fill_leaving(file("small") / "filler", 8192);
  const auto before = folder_contents(file("small"), t.app->data_dir);
  for (const auto& e : exports_) {
    for (const char* name : {"new-file", "kept.json"}) {
      SCOPED_TRACE(std::string(e.name) + " to " + name);
      auto r = run_export(e, file("small") / name);
      ASSERT_FALSE(r.ok()) << r->dump();
      EXPECT_TRUE(r.error_text() == "No space left on device" ||
                  r.error_text() == "database or disk is full")
          << r.error_text();
      const auto after = folder_contents(file("small"), t.app->data_dir);
      EXPECT_TRUE(after == before) << names(after);
    }
  }
  EXPECT_EQ(read_file(file("small") / "kept.json"), "the old content");
  // The same exports once there is room: the disk was the only fault.
  fs::remove(file("small") / "filler");
  for (const auto& e : exports_) {
    auto r = run_export(e, file("small") / "kept.json");
    EXPECT_TRUE(r.ok()) << e.name << ": " << r.error_text();
  }
}

// A shell whose dialogs check, from another thread, that the connection is
// free while the user chooses: a dialog shown under the lock would stall the
// tracker and every command for as long as it is open.
class LockProbeShell : public testing::FakeShell {
 public:
  explicit LockProbeShell(App& app) : app_(app) {}
  std::optional<std::string> pick_save_path(const std::string& name,
                                            const std::vector<FileFilter>& filters) override {
    probe();
    return FakeShell::pick_save_path(name, filters);
  }
  std::optional<std::string> pick_open_path(const std::vector<FileFilter>& filters) override {
    probe();
    return FakeShell::pick_open_path(filters);
  }
  int free_count = 0, probes = 0;

 private:
  void probe() {
    ++probes;
    auto taken = std::make_shared<std::promise<void>>();
    auto future = taken->get_future();
    std::thread([state = app_.state.get(), taken] {
      auto conn = state->connection.lock();
      taken->set_value();
    }).detach();
    if (future.wait_for(std::chrono::seconds(5)) == std::future_status::ready) ++free_count;
  }
  App& app_;
};

TEST_F(ExportImport, DialogsAreShownWithTheConnectionFree) {
  exec_or_fail(conn(), "INSERT INTO panics(text, version) VALUES ('boom', '0.17.26')");
  LockProbeShell shell(*t.app);
  t.app->shell = &shell;
  fs::path copy = file("copy.sqlite3");
  shell.next_save_path = copy.string();
  shell.next_open_path = copy.string();
  for (auto body : {commands::export_database, commands::import_database, commands::export_panics}) {
    auto r = body(*t.app, Args("x", Json::object()));
    EXPECT_TRUE(r.ok()) << r.error_text();
  }
  EXPECT_EQ(shell.probes, 3);
  EXPECT_EQ(shell.free_count, 3);
  t.app->shell = &t.shell;
}

// ---------------------------------------------------------------------------
// Hostile files: each is imported soundly or refused with the live data
// exactly as before, and in both cases the program goes on working on the
// live file and a new start on it works.

// Every list and report the pages ask for, over every day of the data;
// each must answer.
void expect_every_list_answers(App& app, const std::string& when) {
  SCOPED_TRACE(when);
  int64_t keyword = 0, category = 0;
  {
    auto conn = app.state->connection.lock();
    keyword = query_int(*conn, "SELECT coalesce(min(id), 0) FROM keywords");
    category = query_int(*conn, "SELECT coalesce(max(id), 0) FROM categories");
  }
  const Json args = {{"from", "2024-01-01T00:00:00Z"}, {"to", "2026-12-31T23:59:59Z"},
                     {"currentPage", 1},               {"limit", 50},
                     {"keywordId", keyword},           {"categoryId", category},
                     {"search", ""}};
  Json day = args;
  day["from"] = "2024-05-01T00:00:00Z";
  day["to"] = "2024-05-01T23:59:59Z";
  for (const char* name :
       {"select_keywords", "select_categories", "select_category_by_id", "select_keyword_by_id",
        "select_category_keywords", "select_keyword_categories", "select_category_reports",
        "select_keyword_reports", "select_daily_category_reports", "select_daily_keyword_reports",
        "select_daily_productivity_reports", "select_timeline_triggers",
        "select_triggers_with_pagination", "select_uncategorized_triggers_with_pagination",
        "select_keyword_triggers_with_pagination", "select_category_triggers_with_pagination",
        "select_all_uncategorized_triggers_with_pagination",
        "select_all_uncategorized_triggers_with_limit"}) {
    for (Json a : {args, day}) {
      // These name their category or keyword "id".
      const std::string n = name;
      if (n == "select_category_reports" || n == "select_category_by_id") a["id"] = category;
      if (n == "select_keyword_reports") a["id"] = keyword;
      auto r = commands::run_command(app, name, a);
      EXPECT_TRUE(r.ok()) << name << " " << a.dump() << ": " << r.error_text();
    }
  }
}

// A span as the tracker stores it, now; answers whether it was stored.
bool tracker_stores_a_span(App& app, const std::string& title) {
  WindowRecord span;
  span.title = title;
  span.executable_name = "app";
  span.date_to = db::now();
  span.date_from = span.date_to - std::chrono::seconds(5);
  span.seconds = 5;
  auto match = tracker::match_record(*app.state, span);
  auto conn = app.state->connection.lock();
  auto id = tracker::store_span(*conn, span, false, match.keyword_ids, match.category_ids);
  EXPECT_TRUE(id.ok()) << id.error_text();
  return id.ok();
}

// A start on the folder's live file, as the program's: every step of the
// setup, then every list.
void expect_a_new_start_works(const fs::path& data_dir, Shell& shell) {
  App started(data_dir);
  started.shell = &shell;
  auto state = AppState::create();
  ASSERT_TRUE(state.ok()) << state.error_text();
  started.state = std::move(state).value();
  auto list = db::build_migration_list(db::embedded_migrations());
  ASSERT_TRUE(list.ok()) << list.error_text();
  auto s = setup_database(started, *list);
  ASSERT_TRUE(s.ok()) << s.error_text();
  expect_every_list_answers(started, "after a new start");
}

// Replaces a table by one made with `create` (the same name), rows kept;
// references from other tables keep naming it.
void rebuild_table(db::Connection& c, const std::string& table, const std::string& create,
                   const std::string& columns = "*") {
  const std::string list = columns == "*" ? "" : "(" + columns + ")";
  exec_or_fail(c, "PRAGMA foreign_keys = OFF; PRAGMA legacy_alter_table = ON;"
                  "ALTER TABLE " + table + " RENAME TO old_" + table + ";" + create + ";" +
                  "INSERT INTO " + table + list + " SELECT * FROM old_" + table + ";" +
                  "DROP TABLE old_" + table + "; PRAGMA legacy_alter_table = OFF;");
}

std::string file_bytes(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec) ? read_file(p) : std::string("(none)");
}

class HostileImport : public ExportImport {
 protected:
  // Rows in every table the program reads, so that a wrong value anywhere
  // would show in some list.
  void add_rows_everywhere() {
    add_own_data();
    exec_or_fail(conn(),
                 "INSERT INTO triggers(id, title, url, executable_name, date_from, date_to) VALUES "
                 "(2, 'elsewhere', 'https://example.com/', 'browser', '2024-05-01 10:00:00+00:00', "
                 "'2024-05-01 10:00:30.5+00:00');"
                 "INSERT INTO focused_triggers(trigger_id) VALUES (1);"
                 "INSERT INTO uncategorized_triggers(trigger_id) VALUES (2);"
                 "INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created) "
                 "VALUES (310, 10, '2024-05-01');"
                 "INSERT INTO daily_category_reports(category_id, seconds, date_created) VALUES "
                 "(25, 10, '2024-05-01'), (0, 30, '2024-05-01'), (1, 10, '2024-05-01');"
                 "INSERT INTO panics(text, version) VALUES ('boom', '0.17.26');"
                 "INSERT INTO data_collection(last_row_id, rows_sent) VALUES (1, 1);");
  }
  // An export of the live data, edited with `sql`.
  fs::path edited(const std::string& name, const std::string& sql) {
    fs::path p = file(name);
    EXPECT_TRUE(export_to(p).ok());
    db::Connection c = open_or_fail(p);
    exec_or_fail(c, sql);
    return p;
  }
};

TEST_F(HostileImport, EachFileIsImportedSoundlyOrRefusedWithTheLiveDataAsBefore) {
  add_rows_everywhere();
  const std::string not_ours = "The chosen file is not a Tamolu database";
  const std::string in = "The chosen database was not imported: in the table ";
  struct Case {
    std::string name;
    std::function<fs::path()> make;
    std::string refusal;  // empty: imported
    std::function<void()> after_import = [] {};
  };
  std::vector<Case> cases;
  auto sql_case = [&](const std::string& name, const std::string& sql, const std::string& refusal,
                      std::function<void()> after = [] {}) {
    cases.push_back({name, [this, name, sql] { return edited(name + ".sqlite3", sql); }, refusal,
                     std::move(after)});
  };
  // Stored values that do not fit their columns.
  sql_case("flag-as-text",
           "UPDATE keywords SET check_in_title = 'yes' WHERE id = (SELECT min(id) FROM keywords)",
           in + "keywords, the column check_in_title of row " +
               std::to_string(query_int(conn(), "SELECT min(id) FROM keywords")) +
               " holds text where Tamolu keeps an integer");
  sql_case("category-name-blob", "UPDATE categories SET name = X'0102' WHERE id = 25",
           in + "categories, the column name of row 25 holds binary data (a blob) where Tamolu "
                "keeps text");
  sql_case("date-not-a-date", "UPDATE triggers SET date_from = 'not a date' WHERE id = 1",
           in + "triggers, the column date_from of row 1 holds text that is not a date and time "
                "Tamolu can read");
  sql_case("date-as-number", "UPDATE triggers SET date_to = 1714554000 WHERE id = 2",
           in + "triggers, the column date_to of row 2 holds an integer where Tamolu keeps a date "
                "and time");
  sql_case("title-blob", "UPDATE triggers SET title = X'00ff' WHERE id = 1",
           in + "triggers, the column title of row 1 holds binary data (a blob) where Tamolu "
                "keeps text");
  sql_case("span-link-as-text", "UPDATE focused_triggers SET trigger_id = '1' WHERE trigger_id = 1",
           in + "focused_triggers, the column trigger_id of row 1 holds text where Tamolu keeps "
                "an integer");
  sql_case("link-without-span", "UPDATE trigger_keywords SET trigger_id = NULL",
           in + "trigger_keywords, the column trigger_id of row 1 holds no value (NULL) where "
                "Tamolu keeps an integer");
  sql_case("day-not-a-day",
           "UPDATE daily_category_reports SET date_created = '2024-02-30' WHERE id = 1",
           "The chosen database was not imported: in the table daily_category_reports, the "
           "column date_created of row 1 holds text that is not a date Tamolu can read");
  sql_case("seconds-real", "UPDATE daily_keyword_reports SET seconds = 1.5 WHERE id = 1",
           in + "daily_keyword_reports, the column seconds of row 1 holds a real number where "
                "Tamolu keeps an integer");
  sql_case("panic-without-time", "UPDATE panics SET timestamp = NULL",
           in + "panics, the column timestamp of row 1 holds no value (NULL) where Tamolu keeps a "
                "date and time");
  sql_case("upload-time-not-a-time", "UPDATE data_collection SET date_time = 'soon'",
           in + "data_collection, the column date_time of row 1 holds text that is not a date and "
                "time Tamolu can read");
  sql_case("blank-keyword", "UPDATE keywords SET keyword = '   ' WHERE id = 310",
           "The chosen database was not imported: the keyword of row 310 in the table keywords "
           "is refused (A keyword must not be empty or blank)");
  sql_case("huge-keyword",
           "UPDATE keywords SET keyword = 'z' || printf('%.*c', 2000, 'z') WHERE id = 310",
           "The chosen database was not imported: the keyword of row 310 in the table keywords "
           "is refused (A keyword must not be longer than 1024 bytes)");
  // Another text encoding: the copy would turn the live file into UTF-16.
  cases.push_back({"utf16",
                   [this] {
                     fs::path p = file("utf16.sqlite3");
                     db::Connection c = open_or_fail(p);
                     exec_or_fail(c, "PRAGMA encoding = 'UTF-16le'");
                     auto list = db::build_migration_list(db::embedded_migrations());
                     EXPECT_TRUE(list.ok());
                     EXPECT_TRUE(db::run_migrations(c, *list).ok());
                     exec_or_fail(c, "INSERT INTO keywords(id, keyword) VALUES (999, 'Wide')");
                     return p;
                   },
                   "The chosen database stores its text as UTF-16le, not as UTF-8 like Tamolu's, "
                   "and was not imported"});
  // Clauses that only the CREATE text shows.
  cases.push_back({"check-clause",
                   [this] {
                     fs::path p = edited("check.sqlite3", "");
                     db::Connection c = open_or_fail(p);
                     // Every span so far passes it; none the tracker stores later.
                     rebuild_table(c, "triggers",
                                   "CREATE TABLE triggers(id INTEGER PRIMARY KEY, title TEXT, url "
                                   "TEXT, bundle_identifier TEXT, executable_name TEXT, date_from "
                                   "DATETIME NOT NULL CHECK (date_from <= '" +
                                       db::format_stored_instant(db::now()) +
                                       "'), date_to DATETIME NOT NULL)");
                     return p;
                   },
                   not_ours + ": the table triggers differs"});
  cases.push_back({"on-conflict-replace",
                   [this] {
                     fs::path p = edited("replace.sqlite3", "");
                     db::Connection c = open_or_fail(p);
                     rebuild_table(c, "categories",
                                   "CREATE TABLE categories(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "name TEXT NOT NULL UNIQUE ON CONFLICT REPLACE)");
                     return p;
                   },
                   not_ours + ": the table categories differs"});
  cases.push_back({"collate-nocase",
                   [this] {
                     fs::path p = edited("collate.sqlite3", "");
                     db::Connection c = open_or_fail(p);
                     rebuild_table(c, "keywords",
                                   "CREATE TABLE keywords(id INTEGER PRIMARY KEY, keyword TEXT NOT "
                                   "NULL UNIQUE COLLATE NOCASE, check_in_title BOOLEAN NOT NULL "
                                   "DEFAULT TRUE, check_in_url BOOLEAN NOT NULL DEFAULT TRUE, "
                                   "check_in_executable_name BOOLEAN NOT NULL DEFAULT TRUE, "
                                   "is_disabled BOOLEAN NOT NULL DEFAULT FALSE, is_productive "
                                   "BOOLEAN DEFAULT NULL, submitted BOOLEAN NOT NULL DEFAULT FALSE)");
                     return p;
                   },
                   not_ours + ": the table keywords differs"});
  cases.push_back({"generated-column",
                   [this] {
                     fs::path p = edited("generated.sqlite3", "");
                     db::Connection c = open_or_fail(p);
                     rebuild_table(c, "triggers",
                                   "CREATE TABLE triggers(id INTEGER PRIMARY KEY, title TEXT, url "
                                   "TEXT, bundle_identifier TEXT, executable_name TEXT, date_from "
                                   "DATETIME NOT NULL, date_to DATETIME NOT NULL, spare TEXT "
                                   "GENERATED ALWAYS AS (upper(title)) VIRTUAL)",
                                   "id, title, url, bundle_identifier, executable_name, date_from, "
                                   "date_to");
                     return p;
                   },
                   not_ours + ": the table triggers differs"});
  // Imported soundly: the same schema written another way.
  cases.push_back({"schema-written-otherwise",
                   [this] {
                     fs::path p = edited("otherwise.sqlite3", "");
                     db::Connection c = open_or_fail(p);
                     rebuild_table(c, "triggers",
                                   "create table \"triggers\" ( \"id\" INTEGER primary key,"
                                   "[title] TEXT, `url` TEXT, bundle_identifier TEXT /* none */,"
                                   "executable_name TEXT, date_from DATETIME NOT NULL -- start\n,"
                                   "date_to DATETIME NOT NULL )");
                     return p;
                   },
                   ""});
  // Indexes are not the file's to bring: dropped, and ours made.
  auto index_sql = [this](const std::string& name) {
    return testing::query_rows(conn(), "SELECT sql FROM sqlite_schema WHERE name = '" + name + "'");
  };
  const std::string ours_by_trigger = index_sql("trigger_keywords_by_trigger");
  const std::string ours_by_end = index_sql("triggers_by_end");
  sql_case("own-unique-index", "CREATE UNIQUE INDEX one_title ON triggers(title)", "", [this] {
    EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM sqlite_schema WHERE name = 'one_title'"), 0);
    EXPECT_TRUE(tracker_stores_a_span(*t.app, "zorblax"));  // a title already stored
  });
  sql_case("our-index-name-otherwise",
           "DROP INDEX triggers_by_end; CREATE UNIQUE INDEX triggers_by_end ON triggers(date_to, id)", "",
           [&] { EXPECT_EQ(index_sql("triggers_by_end"), ours_by_end); });
  sql_case("planner-statistics",
           "ANALYZE; UPDATE sqlite_stat1 SET stat = '1 1' ; INSERT INTO sqlite_stat1 VALUES "
           "('triggers', 'triggers_by_end', 'not numbers')",
           "", [this] {
             EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM sqlite_schema WHERE name LIKE "
                                         "'sqlite_stat%'"),
                       0);
           });
  sql_case("older-build-index",
           "DROP INDEX trigger_keywords_by_trigger;"
           "CREATE INDEX trigger_keywords_by_trigger ON trigger_keywords(trigger_id)",
           "", [&] { EXPECT_EQ(index_sql("trigger_keywords_by_trigger"), ours_by_trigger); });

  const fs::path live = t.app->data_dir / ".sqlite3";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path chosen = c.make();
    auto before = fingerprint();
    std::string catalogue_before = catalogue();
    std::string live_before = file_bytes(live), wal_before = file_bytes(live.string() + "-wal");
    auto r = import_from(chosen);
    if (c.refusal.empty()) {
      ASSERT_TRUE(r.ok()) << r.error_text();
      EXPECT_EQ(*r, Json(chosen.string()));
      EXPECT_EQ(testing::query_rows(conn(), "PRAGMA encoding"), "UTF-8");
      EXPECT_EQ(matched("qq zorblax"), 310);
      c.after_import();
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error_text(), c.refusal);
      // Not a byte of the live file or its journal has changed.
      EXPECT_TRUE(file_bytes(live) == live_before);
      EXPECT_TRUE(file_bytes(live.string() + "-wal") == wal_before);
      EXPECT_EQ(fingerprint(), before);
      EXPECT_EQ(catalogue(), catalogue_before);
      EXPECT_EQ(matched("qq zorblax"), 310);
    }
    EXPECT_TRUE(tracker_stores_a_span(*t.app, "zorblax " + c.name));
    expect_every_list_answers(*t.app, "on the running program");
    auto exported = export_to(file(c.name + "-exported.sqlite3"));
    EXPECT_TRUE(exported.ok()) << exported.error_text();
    expect_a_new_start_works(t.app->data_dir, t.shell);
    expect_live_file_starts();
    for (const auto& name : data_folder_files()) EXPECT_EQ(name.find(".import"), std::string::npos);
  }
}

// An export from a build before the supporting indexes changed, exactly as
// such a build writes it: its own index on trigger_keywords(trigger_id)
// (which IF NOT EXISTS keeps in a live file), none of the later ones.
TEST_F(HostileImport, AnOlderBuildsExportImports) {
  add_rows_everywhere();
  fs::path older = edited("older-build.sqlite3",
                          "DROP INDEX IF EXISTS trigger_keywords_by_trigger;"
                          "DROP INDEX IF EXISTS triggers_by_dates; DROP INDEX IF EXISTS triggers_by_end;"
                          "DROP INDEX IF EXISTS triggers_ending_before_start;"
                          "DROP INDEX IF EXISTS triggers_longer_than_an_hour;"
                          "DROP INDEX IF EXISTS triggers_by_id;"
                          "DROP INDEX IF EXISTS daily_keyword_reports_by_day;"
                          "DROP INDEX IF EXISTS daily_category_reports_by_day;"
                          "CREATE INDEX trigger_keywords_by_trigger ON trigger_keywords(trigger_id);");
  auto indexes = [this] {
    return testing::query_rows(conn(), "SELECT name, sql FROM sqlite_schema WHERE type = 'index' "
                                       "ORDER BY name");
  };
  const std::string ours = indexes();
  exec_or_fail(conn(), "DELETE FROM trigger_keywords; DELETE FROM triggers;");
  auto r = import_from(older);
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM triggers"), 2);
  EXPECT_EQ(indexes(), ours);
  EXPECT_EQ(matched("qq zorblax"), 310);
  EXPECT_TRUE(tracker_stores_a_span(*t.app, "zorblax"));
  expect_every_list_answers(*t.app, "after the import");
  expect_a_new_start_works(t.app->data_dir, t.shell);
}

TEST(ImportChecks, NormalizedSqlSetsAsideSpacingCommentsCaseAndQuoting) {
  EXPECT_EQ(db::normalized_sql("CREATE TABLE \"categories\"(\n    id INTEGER PRIMARY KEY, -- x\n"
                               "  name TEXT NOT NULL DEFAULT 'Un  Named' /* y */\n)"),
            "create table categories(id integer primary key,name text not null default 'Un  Named')");
  EXPECT_EQ(db::normalized_sql("create table [a b](`x` int)"), "create table a b(x int)");
  EXPECT_NE(db::normalized_sql("CREATE TABLE t(a TEXT COLLATE NOCASE)"),
            db::normalized_sql("CREATE TABLE t(a TEXT)"));
  EXPECT_NE(db::normalized_sql("CREATE TABLE t(a DEFAULT 'x')"),
            db::normalized_sql("CREATE TABLE t(a DEFAULT 'X')"));
}

// ---------------------------------------------------------------------------

class CrashLog : public ExportImport {
 protected:
  Result<Json> export_panics(const std::optional<fs::path>& p) {
    t.shell.next_save_path = p ? std::optional<std::string>(p->string()) : std::nullopt;
    return run(commands::export_panics, "export_panics");
  }
};

TEST_F(CrashLog, NoRecordsOrACancelledDialogAnswerNull) {
  fs::path out = file("crash.json");
  auto r = export_panics(out);
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_TRUE(r->is_null());
  EXPECT_FALSE(fs::exists(out));  // no dialog was shown, nothing written

  exec_or_fail(conn(), "INSERT INTO panics(text, version) VALUES ('boom', '0.17.26')");
  r = export_panics(std::nullopt);
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_TRUE(r->is_null());
}

TEST_F(CrashLog, WritesNewestFirstInTheFixedLayout) {
  exec_or_fail(conn(),
               "INSERT INTO panics(id, text, version, timestamp) VALUES "
               "(1, 'first', '0.17.25', '2024-05-01 09:30:00'),"
               "(2, 'say \"hi\"' || char(9) || 'now' || char(10) || 'caf' || char(233) || char(1),"
               " '0.17.26', '2024-05-01 10:00:00.5')");
  fs::path out = file("crash.json");
  // Stored and written in UTC, whatever the local zone.
  for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York"}) {
    SCOPED_TRACE(zone);
    testing::ScopedTimeZone tz(zone);
    write_file(out, std::string(4096, 'z'));  // an existing file is replaced whole
    auto r = export_panics(out);
    ASSERT_TRUE(r.ok()) << r.error_text();
    EXPECT_EQ(*r, Json(out.string()));
    EXPECT_EQ(read_file(out),
              "[\n"
              "  {\n"
              "    \"id\": 2,\n"
              "    \"text\": \"say \\\"hi\\\"\\tnow\\ncaf\xc3\xa9\\u0001\",\n"
              "    \"timestamp\": \"2024-05-01T10:00:00.500Z\"\n"
              "  },\n"
              "  {\n"
              "    \"id\": 1,\n"
              "    \"text\": \"first\",\n"
              "    \"timestamp\": \"2024-05-01T09:30:00Z\"\n"
              "  }\n"
              "]");
  }
  // The version column is not exported.
  EXPECT_EQ(read_file(out).find("0.17"), std::string::npos);
}

TEST_F(CrashLog, OneRecordGivesSevenLinesWithTheDatabaseTimestamp) {
  exec_or_fail(conn(), "INSERT INTO panics(text, version) VALUES ('boom', '0.17.26')");
  fs::path out = file("crash.json");
  ASSERT_TRUE(export_panics(out).ok());
  std::string text = read_file(out);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
  auto parsed = Json::parse(text);
  ASSERT_EQ(parsed.size(), 1u);
  std::string stamp = parsed[0]["timestamp"];
  EXPECT_EQ(stamp.size(), 20u) << stamp;  // YYYY-MM-DDTHH:MM:SSZ
  EXPECT_EQ(stamp[10], 'T');
  EXPECT_EQ(stamp.back(), 'Z');
}

TEST_F(CrashLog, UnreadableRowsAndPathsAnswerTheirErrors) {
  exec_or_fail(conn(), "INSERT INTO panics(text, version, timestamp) VALUES ('boom', 'v', NULL)");
  fs::path out = file("crash.json");
  auto r = export_panics(out);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "Invalid column type Null at index: 2, name: timestamp");
  EXPECT_FALSE(fs::exists(out));

  exec_or_fail(conn(), "UPDATE panics SET timestamp = '2024-05-01 09:30:00'");
  r = export_panics(file("no-such-folder") / "crash.json");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "No such file or directory");
}

}  // namespace
}  // namespace tamolu
