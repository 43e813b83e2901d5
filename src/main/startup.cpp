#include "main/startup.h"

#include <cstdio>
#include <filesystem>

#include "app/app.h"
#include "base/config.h"
#include "base/paths.h"
#include "data_collection/settings.h"
#include "db/database.h"
#include "db/import_staging.h"
#include "matcher/matcher.h"

namespace tamolu {

namespace fs = std::filesystem;

namespace {

// SQLite reads whatever stands at the database's names: a named pipe there
// would hold the start forever, a device would be read as a database. Only
// regular files (or nothing) may stand there, links followed.
Status check_database_files(const fs::path& file) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    fs::path path = file;
    path += suffix;
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) continue;
    if (ec) return make_error("cannot use the database file " + path.string() + ": " + ec.message());
    if (status.type() != fs::file_type::regular)
      return make_error("the database file " + path.string() + " is not a regular file");
  }
  return {};
}

}  // namespace

Status setup_database(App& app, const std::vector<db::Migration>& migrations) {
  // A folder that cannot be created does not stop the start by itself (it
  // may exist in a form mkdir refuses); when the file inside it cannot be
  // opened either, the folder's failure is the reason worth telling.
  Status folder = create_private_dirs(app.data_dir);
  for (const std::string& name : db::remove_stale_staging_files(app.data_dir))
    std::fprintf(stderr, "Removed %s, left by an import that did not finish\n", name.c_str());
  const fs::path file = app.data_dir / config::kDatabaseFileName;
  TRY(check_database_files(file));
  auto conn = db::open_database(file.string());
  if (!conn) return folder ? conn.error() : make_error(folder.error_text() + " (" + conn.error_text() + ")");
  TRY(db::prepare_database(*conn, migrations));
  {
    auto guard = app.state->connection.lock();
    *guard = std::move(conn).value();  // the placeholder closes here
  }
  TRY_ASSIGN(bool enabled, data_collection::load_settings(app));
  app.state->data_collection_flag.exchange(enabled);
  return matcher::rebuild_matcher(app);
}

}  // namespace tamolu
