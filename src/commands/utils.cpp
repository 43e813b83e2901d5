// Maintenance commands: database export and import, the crash-log export,
// the data-collection switch, opening links and the accessibility answers.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/app.h"
#include "base/links.h"
#include "commands/commands.h"
#include "commands/edit_support.h"
#include "commands/export_file.h"
#include "data_collection/settings.h"
#include "db/database.h"
#include "db/import_checks.h"
#include "db/import_staging.h"
#include "db/migrations.h"
#include "db/sqlite.h"
#include "db/time_format.h"
#include "matcher/matcher.h"

namespace tamolu::commands {

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Page copies through SQLite's online backup.

constexpr int kPagesPerStep = 100;

enum class BusyRule {
  kFailAtOnce,   // export: the destination's own busy time-out has run out
  kRetryTwice,   // import: two pauses of 100 ms, the third busy step fails
};

std::string code_text(int code) {
  return "Error code " + std::to_string(code) + ": " +
         (code == SQLITE_BUSY ? "The database file is locked" : "A table in the database is locked");
}

// Copies "main" of `from` over "main" of `to`. Until the copy is done its
// pages sit in one write transaction on `to`, which finishing an unfinished
// copy rolls back: a failed copy leaves `to` as it was.
Status copy_database(db::Connection& from, db::Connection& to, BusyRule rule) {
  sqlite3_backup* backup = sqlite3_backup_init(to.raw(), "main", from.raw(), "main");
  if (!backup) return make_error(to.last_error());
  int busy_steps = 0;
  Status outcome;
  for (;;) {
    int rc = sqlite3_backup_step(backup, kPagesPerStep);
    int primary = rc & 0xff;
    if (primary == SQLITE_OK) continue;
    if (primary == SQLITE_DONE) break;
    if (primary == SQLITE_BUSY && rule == BusyRule::kRetryTwice && ++busy_steps < 3) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
      outcome = make_error(code_text(primary));
    } else {
      // Some step failures (a page-size clash, a read-only destination) set
      // no message on the connection; the code's own text then tells it.
      outcome = make_error(sqlite3_errcode(to.raw()) == SQLITE_OK ? sqlite3_errstr(rc)
                                                                 : to.last_error());
    }
    break;
  }
  int finish = sqlite3_backup_finish(backup);
  if (outcome.ok() && finish != SQLITE_OK) return make_error(to.last_error());
  return outcome;
}

// ---------------------------------------------------------------------------
// Import checks and staging.

// Reading the version is the first read of the file: a file that is not a
// database fails here with SQLite's "file is not a database", before
// anything is copied.
Status check_version(db::Connection& source) {
  TRY_ASSIGN(int64_t version, source.pragma_int("user_version"));
  if (version > db::kSchemaVersion)
    return make_error("The chosen database was written by a newer version of Tamolu (schema " +
                      std::to_string(version) + "; this version reads up to " +
                      std::to_string(db::kSchemaVersion) + ")");
  if (version < 0) return make_error(db::kNotTamoluDatabase);
  return {};
}

// ---------------------------------------------------------------------------
// Crash log.

struct PanicRow {
  int64_t id = 0;
  std::string text;
  db::Instant timestamp;
};

Result<PanicRow> read_panic_row(db::Statement& s) {
  PanicRow row;
  TRY_ASSIGN(row.id, s.get_int64(0));
  TRY_ASSIGN(row.text, s.get_text(1));
  TRY_ASSIGN(std::string stamp, s.get_text(2));
  auto parsed = db::parse_stored_instant(stamp);
  if (!parsed)
    return make_error("Invalid timestamp at index: 2, name: " + s.column_name(2) + ": " +
                      parsed.error_text());
  row.timestamp = *parsed;
  return row;
}

std::string crash_log_text(const std::vector<PanicRow>& rows) {
  Json out = Json::array();
  for (const PanicRow& r : rows) {
    Json item = Json::object();
    item["id"] = r.id;
    item["text"] = r.text;
    item["timestamp"] = db::format_answer_instant(r.timestamp);
    out.push_back(std::move(item));
  }
  return out.dump(2, ' ', false, Json::error_handler_t::replace);
}

Result<Shell*> shell_of(App& app) {
  if (!app.shell) return make_error("no desktop shell is available");
  return app.shell;
}

}  // namespace

Result<Json> export_database(App& app, const Args&) {
  TRY_ASSIGN(Shell * shell, shell_of(app));
  // The dialog waits on the user: never with the connection locked.
  std::optional<std::string> path = shell->pick_save_path("", {});
  if (!path) return Json(nullptr);
  // The copy goes into a new empty file, which takes the live page size
  // and holds nothing of what the chosen file held: the user has agreed to
  // replace it in the save dialog.
  TRY_ASSIGN(ExportFile out, ExportFile::create(*path));
  {
    TRY_ASSIGN(db::Connection dest, db::Connection::open_existing(out.temporary_path()));
    auto live = app.state->connection.lock();
    TRY(copy_database(*live, dest, BusyRule::kFailAtOnce));
  }
  TRY(out.commit_database());
  return Json(*path);
}

// The chosen file is copied into a staging file and checked whole there:
// its schema, every stored value, its migration, and the matcher built from
// it, all before the live database is touched. A refused or failing import
// therefore changes nothing. Then, under the connection lock, one backup
// (a single write transaction on the live file, rolled back whole if any
// step fails) replaces the live data, and the matcher built beforehand is
// swapped in, which cannot fail.
Result<Json> import_database(App& app, const Args&) {
  TRY_ASSIGN(Shell * shell, shell_of(app));
  std::optional<std::string> path = shell->pick_open_path({});
  if (!path) return Json(nullptr);
  std::error_code ec;
  if (!fs::is_regular_file(*path, ec)) return make_error("The chosen file does not exist: " + *path);

  TRY_ASSIGN(db::StagingFile staging, db::StagingFile::create(app.data_dir));
  TRY_ASSIGN(db::Connection staged, db::Connection::open(staging.path()));
  {
    TRY_ASSIGN(db::Connection source, db::Connection::open(*path));
    TRY(check_version(source));
    // Before the copy: the copy would bring the other encoding along.
    TRY(db::check_text_encoding(source));
    TRY(copy_database(source, staged, BusyRule::kRetryTwice));
  }
  TRY(db::check_and_migrate_staged(staged));
  TRY_ASSIGN(matcher::BuiltMatcher built, matcher::build_matcher(staged));

  // The live file is in WAL mode, where a copy cannot change the page size:
  // the staged copy takes the live page size first, without the lock (only
  // a VACUUM changes a page size, and the program runs none on the live
  // file).
  int64_t live_size = 0;
  {
    auto live = app.state->connection.lock();
    TRY_ASSIGN(live_size, live->pragma_int("page_size"));
  }
  TRY_ASSIGN(int64_t staged_size, staged.pragma_int("page_size"));
  if (staged_size != live_size) {
    TRY(staged.set_pragma_int("page_size", live_size));
    TRY(staged.exec_batch("VACUUM"));
  }
  {
    std::lock_guard<std::mutex> no_rebuild(matcher::rebuild_lock());
    auto live = app.state->connection.lock();
    TRY(copy_database(staged, *live, BusyRule::kRetryTwice));
    app.data_generation.fetch_add(1);
    matcher::install_matcher(*app.state, std::move(built));
  }
  return Json(*path);
}

Result<Json> export_panics(App& app, const Args&) {
  TRY_ASSIGN(Shell * shell, shell_of(app));
  std::vector<PanicRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY(db::query_each(*conn, "SELECT id, text, timestamp FROM panics ORDER BY id DESC",
                       [&](db::Statement& s) -> Status {
                         TRY_ASSIGN(PanicRow row, read_panic_row(s));
                         rows.push_back(std::move(row));
                         return {};
                       }));
  }
  if (rows.empty()) return Json(nullptr);
  std::optional<std::string> path = shell->pick_save_path("", {});
  if (!path) return Json(nullptr);
  TRY_ASSIGN(ExportFile out, ExportFile::create(*path));
  TRY(out.write_all(crash_log_text(rows)));
  TRY(out.commit());
  return Json(*path);
}

// The flag changes first, so the upload thread follows the switch even when
// the store cannot be saved.
Result<Json> set_is_data_collection_enabled(App& app, const Args& args) {
  TRY_ASSIGN(bool enabled, args.boolean("isEnabled"));
  app.state->data_collection_flag.exchange(enabled, std::memory_order_seq_cst);
  TRY(app.stores.with_store(kSettingsStoreName, [&](SettingsStore& store) -> Status {
    store.set(data_collection::kDataCollectionKey, enabled);
    return store.save();
  }));
  return Json(nullptr);
}

Result<Json> open_url(App& app, const Args& args) {
  TRY_ASSIGN(std::string url, args.text("url"));
  TRY_ASSIGN(std::string link, openable_link(url));
  TRY_ASSIGN(Shell * shell, shell_of(app));
  TRY(shell->open_url(link));
  return Json(nullptr);
}

// This platform has no accessibility permission to grant or ask for.
Result<Json> check_accessibility_permission(App&, const Args&) { return Json(nullptr); }
Result<Json> request_accessibility_permission(App&, const Args&) { return Json(nullptr); }

}  // namespace tamolu::commands
