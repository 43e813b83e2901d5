// An App over a fresh, migrated database file in a temporary folder, as the
// program sets it up; the folder is removed with it.
#pragma once

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/app.h"
#include "db/migrations.h"
#include "main/startup.h"

namespace tamolu::bench {

struct BenchApp {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("tamolu-bench-" + std::to_string(std::random_device()()));
  std::unique_ptr<App> app = std::make_unique<App>(dir / "data");
  Status setup;  // the first error of the setup, if any

  BenchApp() {
    auto state = AppState::create();
    if (!state) {
      setup = state.error();
      return;
    }
    app->state = std::move(state).value();
    auto list = db::build_migration_list(db::embedded_migrations());
    setup = list ? setup_database(*app, *list) : Status(list.error());
  }
  ~BenchApp() {
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace tamolu::bench
