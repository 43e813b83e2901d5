#include "shell/instance_socket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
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

using Clock = std::chrono::steady_clock;

constexpr char kAnswer[] = "ok\n";
// The longest request line a server reads; the requests are a word each.
constexpr size_t kMaxRequest = 64;
// How long the server waits for a connected client's request: the program's
// own clients send it at once, anything slower is taken as "show".
constexpr std::chrono::milliseconds kRequestWait{1000};

timeval until(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
  left = std::max<long long>(left, 1);  // 0 would mean no time-out at all
  return timeval{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
}

// Bounds the socket's blocking sends, receives and (for a Unix socket) its
// connect: a listener whose backlog is full makes connect wait for room,
// and SO_SNDTIMEO is the bound of that wait.
void set_deadline(int fd, Clock::time_point deadline) {
  timeval tv = until(deadline);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

bool timed_out(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS; }

// Takes the probe lock, waiting at most until `deadline`: a start that holds
// it while waiting for a frozen instance must not freeze every later start.
bool lock_until(int fd, Clock::time_point deadline) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (Clock::now() >= deadline) {
      errno = EWOULDBLOCK;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

enum class Connect { kConnected, kNoListener, kFailed, kNoAnswer };

// Connects to a running instance, sends `request` and waits for its answer,
// all before `deadline`. A socket held by another user counts as not
// reached: its owner is no instance of ours.
Connect connect_to(const sockaddr_un& addr, InstanceRequest request, Clock::time_point deadline) {
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return Connect::kFailed;
  int rc;
  for (;;) {
    set_deadline(fd.get(), deadline);
    rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    if (rc == 0 || errno != EINTR || Clock::now() >= deadline) break;
  }
  if (rc != 0) {
    if (errno == ECONNREFUSED || errno == ENOENT) return Connect::kNoListener;
    if (timed_out(errno) || errno == EINTR) return Connect::kNoAnswer;
    return Connect::kFailed;
  }
  if (!peer_is_same_user(fd.get())) return Connect::kFailed;

  const char* line = request == InstanceRequest::kQuit ? "quit\n" : "show\n";
  ssize_t sent;
  do {
    sent = ::send(fd.get(), line, std::strlen(line), MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) return timed_out(errno) ? Connect::kNoAnswer : Connect::kFailed;
  ::shutdown(fd.get(), SHUT_WR);

  std::string answer;
  char buf[16];
  for (;;) {
    ssize_t n = ::recv(fd.get(), buf, sizeof buf, 0);
    if (n > 0) {
      answer.append(buf, static_cast<size_t>(n));
      if (answer.find('\n') != std::string::npos || answer.size() > sizeof kAnswer) break;
      continue;
    }
    if (n == 0) break;
    if (errno == EINTR && Clock::now() < deadline) continue;
    return timed_out(errno) || errno == EINTR ? Connect::kNoAnswer : Connect::kFailed;
  }
  if (answer == kAnswer) return Connect::kConnected;
  // An instance that closes without an answer takes the connection itself
  // as the signal to show its window (a build that reads no request line);
  // such an instance knows nothing of a quit.
  if (answer.empty() && request == InstanceRequest::kShow) return Connect::kConnected;
  return Connect::kFailed;
}

// Reads a connected client's request line; whatever is not "quit" asks for
// the window, a client that sends nothing or is too slow included.
InstanceRequest read_request(int fd) {
  set_deadline(fd, Clock::now() + kRequestWait);
  std::string text;
  char buf[kMaxRequest];
  while (text.size() < kMaxRequest && text.find('\n') == std::string::npos) {
    ssize_t n = ::recv(fd, buf, kMaxRequest - text.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return text.substr(0, text.find('\n')) == "quit" ? InstanceRequest::kQuit : InstanceRequest::kShow;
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


// The probe's answers that name the socket.
InstanceProbe no_answer(const sockaddr_un& addr) {
  InstanceProbe probe;
  probe.kind = InstanceProbe::Kind::kUnresponsive;
  probe.detail = "the running instance does not answer (" + std::string(addr.sun_path) + ")";
  return probe;
}

InstanceProbe unreachable(const sockaddr_un& addr) {
  InstanceProbe probe;
  probe.detail = "the running instance at " + std::string(addr.sun_path) + " could not be reached";
  return probe;
}

InstanceProbe signalled() {
  InstanceProbe probe;
  probe.kind = InstanceProbe::Kind::kSignalled;
  return probe;
}

// A quit never becomes the instance, and leaves whatever it finds.
InstanceProbe ask_to_quit(const sockaddr_un& addr, Clock::time_point deadline) {
  switch (connect_to(addr, InstanceRequest::kQuit, deadline)) {
    case Connect::kConnected:
      return signalled();
    case Connect::kNoListener: {
      InstanceProbe probe;
      probe.kind = InstanceProbe::Kind::kNoInstance;
      probe.detail = "no instance is running";
      return probe;
    }
    case Connect::kNoAnswer:
      return no_answer(addr);
    case Connect::kFailed:
      break;
  }
  return unreachable(addr);
}

// Removes what is left at the socket's path where nobody listens: a socket
// of an instance that is gone, or anything else in its place (a file, a
// link). The folder is this user's own and private, and the probe lock
// keeps other starts out, so the entry can go; unlink removes a link
// itself, never what it points to. A folder is not ours to empty. Answers
// an empty text when the path is free to bind again, else why not.
std::string remove_leftover(const sockaddr_un& addr) {
  struct stat st {};
  if (::lstat(addr.sun_path, &st) != 0) return {};  // gone meanwhile: bind again
  if (S_ISDIR(st.st_mode)) return std::string(addr.sun_path) + " is a folder, not the instance socket";
  if (::unlink(addr.sun_path) != 0 && errno != ENOENT)
    return errno_text(("cannot remove the leftover " + std::string(addr.sun_path)).c_str());
  return {};
}

// Binds the socket and becomes the instance, or signals the one that holds
// it; a leftover nobody listens on is removed and the bind tried once more.
// Called with the probe lock held.
InstanceProbe become_or_signal(const sockaddr_un& addr, InstanceRequest request,
                               Clock::time_point deadline) {
  InstanceProbe probe;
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
    switch (connect_to(addr, request, deadline)) {
      case Connect::kConnected:
        return signalled();
      case Connect::kNoAnswer:
        return no_answer(addr);
      case Connect::kFailed:
        return unreachable(addr);
      case Connect::kNoListener:
        probe.detail = remove_leftover(addr);
        if (!probe.detail.empty()) return probe;
        break;
    }
  }
  probe.detail = std::string(addr.sun_path) + " stays taken";
  return probe;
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

InstanceProbe probe_instance(const fs::path& dir, InstanceRequest request,
                             std::chrono::milliseconds timeout) {
  InstanceProbe probe;
  sockaddr_un addr;
  if (!fill_address(dir / kSocketName, addr)) {
    probe.detail = "socket path too long";
    return probe;
  }
  // Probes run one at a time, so a stale file is never removed while
  // another start is between its bind and its listen.
  const fs::path lock_path = dir / kLockName;
  Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0) {
    probe.detail = errno_text(("cannot open " + lock_path.string()).c_str());
    return probe;
  }
  if (!lock_until(lock.get(), Clock::now() + timeout)) {
    if (errno == EWOULDBLOCK) return no_answer(addr);
    probe.detail = errno_text("flock");
    return probe;
  }
  // The lock has been waited for; the instance gets a time of its own.
  const Clock::time_point deadline = Clock::now() + timeout;
  if (request == InstanceRequest::kQuit) return ask_to_quit(addr, deadline);
  return become_or_signal(addr, request, deadline);
}

void serve_instance(int listen_fd, const std::function<void(InstanceRequest)>& on_signal) {
  for (;;) {
    int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      on_signal(InstanceRequest::kShow);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      continue;
    }
    if (!peer_is_same_user(fd)) {
      ::close(fd);
      continue;
    }
    InstanceRequest request = read_request(fd);
    // Answered before acting: a quit ends this process, and the client
    // waits for the answer to know that it was heard. A quit whose client
    // has gone (it gave up waiting on a frozen instance and said so) is
    // not carried out later; a window brought forward harms nobody.
    bool heard = ::send(fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL) ==
                 static_cast<ssize_t>(sizeof kAnswer - 1);
    ::close(fd);
    if (request == InstanceRequest::kQuit && !heard) continue;
    on_signal(request);
  }
}

}  // namespace tamolu::shell
