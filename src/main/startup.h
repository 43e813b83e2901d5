// The database part of the program's setup, shared by the desktop program
// and the test host: data folder, database file, pragmas, migrations, the
// swap into AppState, the settings flag and the first matcher build.
#pragma once

#include <vector>

#include "base/result.h"
#include "db/migrations.h"

namespace tamolu {

struct App;

Status setup_database(App& app, const std::vector<db::Migration>& migrations);

}  // namespace tamolu
