// The staging copy of an imported file: a private file beside the live
// database that holds the copy while it is checked and migrated.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace tamolu::db {

// Staging files are named this, followed by six characters of mkstemp's.
inline constexpr const char* kStagingPrefix = ".sqlite3.import-";

// Owns one staging file; removes it and SQLite's files beside it (journal,
// WAL, shared memory) when dropped, on every path out of an import.
class StagingFile {
 public:
  static Result<StagingFile> create(const std::filesystem::path& folder);
  StagingFile(StagingFile&& other) noexcept : path_(std::exchange(other.path_, std::string())) {}
  StagingFile(const StagingFile&) = delete;
  StagingFile& operator=(const StagingFile&) = delete;
  ~StagingFile();
  const std::string& path() const { return path_; }

 private:
  explicit StagingFile(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// Removes the staging files an import that was killed (or lost its power)
// left in `folder`, with their journals; answers the names removed. Only
// entries named as staging files are touched, and only files and links
// (never a folder). Call before anything can start an import.
std::vector<std::string> remove_stale_staging_files(const std::filesystem::path& folder);

}  // namespace tamolu::db
