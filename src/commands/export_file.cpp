#include "commands/export_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tamolu::commands {

namespace {

std::string errno_text() { return std::strerror(errno); }

std::string refusal(const std::string& target, const std::string& what) {
  return "Cannot export to " + target + ": it is " + what + ", not a regular file";
}

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

std::string folder_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string random_suffix() {
  unsigned char bytes[6];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy to be had: the name only has to be free, which the
    // exclusive create checks anyway.
    static unsigned counter = 0;
    unsigned value = static_cast<unsigned>(getpid()) * 2654435761u + ++counter;
    std::memcpy(bytes, &value, sizeof value);
    bytes[4] = bytes[5] = 0;
  }
  char text[13];
  for (size_t i = 0; i < sizeof bytes; ++i) std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
  return text;
}

// Removes `path` when it is a regular file; a missing one is no error.
void remove_regular(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
}

void sync_folder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // the rename is done either way; this only makes it durable sooner
  ::close(fd);
}

constexpr const char* kJournals[] = {"-journal", "-wal", "-shm"};

}  // namespace

ExportFile::ExportFile(std::string final_path, std::string temporary, int fd, int replaced_mode)
    : final_(std::move(final_path)), temporary_(std::move(temporary)), fd_(fd),
      replaced_mode_(replaced_mode) {}

ExportFile::ExportFile(ExportFile&& other) noexcept
    : final_(std::move(other.final_)), temporary_(std::move(other.temporary_)), fd_(other.fd_),
      replaced_mode_(other.replaced_mode_) {
  other.fd_ = -1;
  other.temporary_.clear();
}

ExportFile::~ExportFile() { discard(); }

void ExportFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  // What SQLite may have left beside a copy it did not finish.
  for (const char* suffix : kJournals) remove_regular(temporary_ + suffix);
  temporary_.clear();
}

Result<ExportFile> ExportFile::create(const std::string& target) {
  if (target.empty()) return make_error("Cannot export to an empty path");
  std::string final_path = target;
  int replaced_mode = -1;
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      if (::stat(target.c_str(), &st) != 0)
        return make_error(refusal(target, "a symbolic link to nothing that can be opened (" +
                                              errno_text() + ")"));
      char resolved[PATH_MAX];
      if (!::realpath(target.c_str(), resolved)) return make_error(errno_text());
      final_path = resolved;
    }
    if (!S_ISREG(st.st_mode)) return make_error(refusal(target, kind_of(st.st_mode)));
    replaced_mode = static_cast<int>(st.st_mode & 07777);
  } else if (errno != ENOENT) {
    return make_error(errno_text());
  }

  const std::string prefix = folder_of(final_path) + "/." + name_of(final_path) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = prefix + random_suffix() + ".part";
    // 0666 less the umask, as any new file of the user's; a replaced file's
    // own bits are set at commit.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return ExportFile(std::move(final_path), std::move(temporary), fd, replaced_mode);
    if (errno != EEXIST) return make_error(errno_text());
  }
  return make_error("Cannot export to " + target + ": no free temporary name beside it");
}

Status ExportFile::write_all(const std::string& contents) {
  if (fd_ < 0) return make_error("the export file is already closed");
  size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = ::write(fd_, contents.data() + done, contents.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(errno_text());
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

Status ExportFile::commit() { return move_into_place(false); }
Status ExportFile::commit_database() { return move_into_place(true); }

Status ExportFile::move_into_place(bool database) {
  if (fd_ < 0 || temporary_.empty()) return make_error("the export file is already closed");
  // A full disk may show only here, when the data reach the device.
  if (::fsync(fd_) != 0) return make_error(errno_text());
  if (replaced_mode_ >= 0 && ::fchmod(fd_, static_cast<mode_t>(replaced_mode_)) != 0)
    return make_error(errno_text());
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return make_error(errno_text());
  if (database)
    for (const char* suffix : kJournals) remove_regular(final_ + suffix);
  if (::rename(temporary_.c_str(), final_.c_str()) != 0) return make_error(errno_text());
  temporary_.clear();
  sync_folder(folder_of(final_));
  return {};
}

}  // namespace tamolu::commands
