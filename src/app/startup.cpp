#include "app/startup.h"

#include "app/app.h"
#include "app/config.h"
#include "app/paths.h"
#include "data_collection/settings.h"
#include "db/database.h"
#include "matcher/matcher.h"

namespace tamolu {

Status setup_database(App& app, const std::vector<db::Migration>& migrations) {
  // A folder that cannot be created is not reported here: opening the file
  // inside it then fails with SQLite's own text.
  (void)create_private_dirs(app.data_dir);
  auto conn = db::open_database((app.data_dir / config::kDatabaseFileName).string());
  if (!conn) return conn.error();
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
