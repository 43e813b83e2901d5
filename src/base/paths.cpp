#include "base/paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/config.h"

namespace tamolu {

namespace fs = std::filesystem;

Result<fs::path> app_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  fs::path base;
  if (xdg && *xdg && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return make_error("Couldn't find app_local_data_dir");
    base = fs::path(home) / ".local" / "share";
  }
  return base / config::kIdentifier;
}

Status create_private_dirs(const fs::path& dir) {
  fs::path partial;
  for (const auto& part : dir) {
    partial /= part;
    if (partial.empty() || partial == partial.root_path()) continue;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
      return make_error("failed to create " + partial.string() + ": " + std::strerror(errno));
  }
  return {};
}

}  // namespace tamolu
