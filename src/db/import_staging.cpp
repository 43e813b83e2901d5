#include "db/import_staging.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <cstring>

namespace tamolu::db {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSqliteSuffixes[] = {"", "-journal", "-wal", "-shm"};

// A staging name: the prefix, mkstemp's six characters, then nothing or
// one of SQLite's suffixes.
bool is_staging_name(const std::string& name) {
  const std::string prefix = kStagingPrefix;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  std::string rest = name.substr(prefix.size());
  if (rest.size() < 6) return false;
  for (size_t i = 0; i < 6; ++i)
    if (!std::isalnum(static_cast<unsigned char>(rest[i]))) return false;
  std::string suffix = rest.substr(6);
  for (const char* s : kSqliteSuffixes)
    if (suffix == s) return true;
  return false;
}

}  // namespace

Result<StagingFile> StagingFile::create(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string pattern = (folder / (std::string(kStagingPrefix) + "XXXXXX")).string();
  int fd = mkstemp(pattern.data());
  if (fd < 0) return make_error(std::strerror(errno));
  ::close(fd);
  return StagingFile(pattern);
}

StagingFile::~StagingFile() {
  if (path_.empty()) return;
  std::error_code ec;
  for (const char* suffix : kSqliteSuffixes) fs::remove(path_ + suffix, ec);
}

std::vector<std::string> remove_stale_staging_files(const fs::path& folder) {
  std::vector<std::string> removed;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!is_staging_name(name)) continue;
    std::error_code type_ec;
    fs::file_status status = it->symlink_status(type_ec);
    if (type_ec || fs::is_directory(status)) continue;
    std::error_code remove_ec;
    if (fs::remove(it->path(), remove_ec)) removed.push_back(name);
  }
  return removed;
}

}  // namespace tamolu::db
