#include "shell/instance_socket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/config.h"

namespace tamolu::shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSocketName = "instance";
constexpr const char* kLockName = "instance.lock";

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool fill_address(const fs::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string& s = path.native();
  if (s.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return true;
}

bool peer_is_same_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::geteuid();
}

enum class Connect { kConnected, kNoListener, kFailed };

// Connects to a running instance. A socket held by another user counts as
// not reached: its owner is no instance of ours.
Connect connect_to(const sockaddr_un& addr) {
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return Connect::kFailed;
  int rc;
  do {
    rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return peer_is_same_user(fd.get()) ? Connect::kConnected : Connect::kFailed;
  if (errno == ECONNREFUSED || errno == ENOENT) return Connect::kNoListener;
  return Connect::kFailed;
}

// Binds and listens; answers the listening socket, or -1 with errno set.
int bind_and_listen(const sockaddr_un& addr) {
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return -1;
  // Only the owner may connect, whatever the folder's mode says.
  mode_t old_mask = ::umask(0177);
  int rc = ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  ::umask(old_mask);
  if (rc != 0) return -1;
  if (::listen(fd.get(), 16) != 0) return -1;
  return fd.release();
}

}  // namespace

Result<fs::path> instance_socket_dir() {
  fs::path base;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    base = runtime;
  } else if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) {
    base = cache;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".cache";
  } else {
    return make_error("no runtime folder for the instance socket");
  }
  fs::path dir = base / config::kIdentifier;
  auto failed = [&](const char* what) {
    return make_error(std::string(what) + " " + dir.string() + ": " + std::strerror(errno));
  };
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return failed("cannot create the folder");
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return failed("cannot read the folder");
  if (!S_ISDIR(st.st_mode)) return make_error(dir.string() + " is not a folder");
  if (st.st_uid != ::geteuid())
    return make_error("the folder " + dir.string() + " belongs to another user (uid " +
                      std::to_string(st.st_uid) + ")");
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
    return failed("cannot make private the folder");
  return dir;
}

InstanceProbe probe_instance(const fs::path& dir) {
  InstanceProbe probe;
  sockaddr_un addr;
  if (!fill_address(dir / kSocketName, addr)) {
    probe.detail = "socket path too long";
    return probe;
  }
  // Probes run one at a time, so a stale file is never removed while
  // another start is between its bind and its listen.
  fs::path lock_path = dir / kLockName;
  Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0) {
    probe.detail = errno_text(("cannot open " + lock_path.string()).c_str());
    return probe;
  }
  int rc;
  do {
    rc = ::flock(lock.get(), LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    probe.detail = errno_text("flock");
    return probe;
  }

  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = bind_and_listen(addr);
    if (fd >= 0) {
      probe.kind = InstanceProbe::Kind::kFirst;
      probe.listen_fd = fd;
      return probe;
    }
    if (errno != EADDRINUSE) {
      probe.detail = errno_text(("cannot listen on " + std::string(addr.sun_path)).c_str());
      return probe;
    }
    switch (connect_to(addr)) {
      case Connect::kConnected:
        probe.kind = InstanceProbe::Kind::kSignalled;
        return probe;
      case Connect::kFailed:
        probe.detail = "the running instance at " + std::string(addr.sun_path) +
                       " could not be reached";
        return probe;
      case Connect::kNoListener: {
        // Left behind by an instance that is gone (a socket), or anything
        // else in its place (a file, a link): nobody listens, the folder is
        // this user's own and private, and the lock keeps other starts out,
        // so the entry is removed and bound again. unlink removes a link
        // itself, never what it points to. A folder is not ours to empty.
        struct stat st {};
        if (::lstat(addr.sun_path, &st) != 0) break;  // gone meanwhile: bind again
        if (S_ISDIR(st.st_mode)) {
          probe.detail = std::string(addr.sun_path) + " is a folder, not the instance socket";
          return probe;
        }
        if (::unlink(addr.sun_path) != 0 && errno != ENOENT) {
          probe.detail = errno_text(("cannot remove the leftover " + std::string(addr.sun_path)).c_str());
          return probe;
        }
        break;
      }
    }
  }
  probe.detail = std::string(addr.sun_path) + " stays taken";
  return probe;
}

void serve_instance(int listen_fd, const std::function<void()>& on_signal) {
  for (;;) {
    int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      on_signal();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      continue;
    }
    bool ours = peer_is_same_user(fd);
    ::close(fd);  // nothing is read: the connection is the whole message
    if (ours) on_signal();
  }
}

}  // namespace tamolu::shell
