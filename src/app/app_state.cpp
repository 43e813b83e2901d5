#include "app/app_state.h"

namespace tamolu {

Result<std::unique_ptr<AppState>> AppState::create() {
  auto conn = db::Connection::open(":memory:");
  if (!conn) return conn.error();
  return std::make_unique<AppState>(std::move(conn).value());
}

}  // namespace tamolu
