#pragma once

#include <filesystem>

#include "base/result.h"

namespace tamolu {

// $XDG_DATA_HOME (default ~/.local/share) joined with the identifier.
Result<std::filesystem::path> app_data_dir();

// Creates the folder and any missing parents with mode 0700.
Status create_private_dirs(const std::filesystem::path& dir);

}  // namespace tamolu
