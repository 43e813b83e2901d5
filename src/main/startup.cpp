#include "main/startup.h"

#include "app/app.h"
#include "base/config.h"
#include "base/paths.h"
#include "data_collection/settings.h"
#include "db/database.h"
#include "matcher/matcher.h"

namespace tamolu {

Status setup_database(App& app, const std::vector<db::Migration>& migrations) {
  // A folder that cannot be created does not stop the start by itself (it
  // may exist in a form mkdir refuses); when the file inside it cannot be
  // opened either, the folder's failure is the reason worth telling.
  Status folder = create_private_dirs(app.data_dir);
  auto conn = db::open_database((app.data_dir / config::kDatabaseFileName).string());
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
