#include "app/run_guarded.h"

#include <cstdio>

#include "app/app.h"
#include "base/config.h"

namespace tamolu {

void record_panic(App& app, const std::string& description) {
  if (!app.panic_hook_installed.load() || !app.state) {
    std::fprintf(stderr, "%s\n", description.c_str());
    return;
  }
  try {
    auto conn = app.state->connection.lock();
    auto stmt = conn->prepare(
        "\n                    INSERT INTO panics (text, version) VALUES(?1, ?2);\n                ");
    if (!stmt) return;
    if (!stmt->bind_all(description, std::string(config::kVersion))) return;
    (void)stmt->step();
  } catch (...) {
    // Recording must never take the process down with it.
  }
}

}  // namespace tamolu
