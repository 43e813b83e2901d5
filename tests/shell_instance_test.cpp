// The single-instance socket: first and second starts, stale socket files,
// concurrent starts, the private folder, the server's signals, quit
// requests, and starts that meet a frozen instance.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "shell/instance_socket.h"
#include "support/eventually.h"
#include "support/test_support.h"

namespace tamolu::shell {
namespace {

using Kind = InstanceProbe::Kind;
namespace fs = std::filesystem;

class PrivateDir {
 public:
  PrivateDir() : path_(temp_.path() / "run") { fs::create_directory(path_); ::chmod(path_.c_str(), 0700); }
  const fs::path& path() const { return path_; }

 private:
  testing::TempDir temp_;
  fs::path path_;
};

// What a server has been asked for; outlives the test that made it.
struct Signals {
  std::atomic<int> shows{0};
  std::atomic<int> quits{0};
  bool operator==(int n) const { return shows == n; }
};

// Serves a listening socket on a thread of its own for the rest of the
// test binary.
std::shared_ptr<Signals> serve_in_background(int fd) {
  auto signals = std::make_shared<Signals>();
  std::thread([fd, signals] {
    serve_instance(fd, [signals](InstanceRequest r) {
      ++(r == InstanceRequest::kQuit ? signals->quits : signals->shows);
    });
  }).detach();
  return signals;
}

sockaddr_un address_of(const fs::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  return addr;
}

// Leaves a socket file that nobody listens on, as an instance that died does.
void leave_stale_socket(const fs::path& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  ASSERT_TRUE(fs::exists(path));
}

TEST(ShellInstanceTest, SecondStartSignalsTheFirst) {
  PrivateDir dir;
  InstanceProbe first = probe_instance(dir.path());
  ASSERT_EQ(first.kind, Kind::kFirst) << first.detail;
  ASSERT_GE(first.listen_fd, 0);
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "instance").c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u) << "only the owner may connect";

  // A start while the first is still setting up waits in the backlog and
  // is answered once the server runs.
  auto early = std::async(std::launch::async, [&] { return probe_instance(dir.path()).kind; });
  auto signals = serve_in_background(first.listen_fd);
  EXPECT_EQ(early.get(), Kind::kSignalled);
  EXPECT_TRUE(testing::eventually([&] { return *signals == 1; }));

  // Two quick starts bring the window forward twice.
  EXPECT_EQ(probe_instance(dir.path()).kind, Kind::kSignalled);
  EXPECT_EQ(probe_instance(dir.path()).kind, Kind::kSignalled);
  EXPECT_TRUE(testing::eventually([&] { return *signals == 3; }));
}

TEST(ShellInstanceTest, ClientsThatWriteOrCloseAtOnceStillSignal) {
  PrivateDir dir;
  InstanceProbe first = probe_instance(dir.path());
  ASSERT_EQ(first.kind, Kind::kFirst);
  auto signals = serve_in_background(first.listen_fd);
  for (bool write_first : {false, true}) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, (dir.path() / "instance").c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    if (write_first) {
      // The server may have closed its end already: the write then fails
      // with EPIPE, as the program's writes do, and must not end the test.
      ssize_t n = ::write(fd, "hello", 5);
      EXPECT_TRUE(n == 5 || (n < 0 && (errno == EPIPE || errno == ECONNRESET))) << std::strerror(errno);
    }
    ::close(fd);
  }
  EXPECT_TRUE(testing::eventually([&] { return *signals == 2; }));
}

TEST(ShellInstanceTest, StaleSocketFileIsTakenOver) {
  PrivateDir dir;
  leave_stale_socket(dir.path() / "instance");
  InstanceProbe probe = probe_instance(dir.path());
  ASSERT_EQ(probe.kind, Kind::kFirst) << probe.detail;
  auto signals = serve_in_background(probe.listen_fd);
  EXPECT_EQ(probe_instance(dir.path()).kind, Kind::kSignalled);
  EXPECT_TRUE(testing::eventually([&] { return *signals == 1; }));
}

// Whatever else holds the socket's place in the private folder, with
// nobody listening, is taken over; a link goes, never what it points to. A
// folder is not emptied: the start says why it cannot go on.
TEST(ShellInstanceTest, AnEntryThatIsNoLiveSocketIsTakenOver) {
  PrivateDir outside;
  const fs::path target = outside.path() / "kept.txt";
  { std::ofstream(target) << "kept"; }
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> leave;
    bool taken_over;
  };
  const std::vector<Case> cases = {
      {"a regular file", [](const fs::path& p) { std::ofstream(p) << "not a socket"; }, true},
      {"a link to a file", [&](const fs::path& p) { fs::create_symlink(target, p); }, true},
      {"a dangling link", [&](const fs::path& p) { fs::create_symlink(outside.path() / "gone", p); }, true},
      {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, true},
      {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }, false},
  };
  for (const auto& c : cases) {
    PrivateDir dir;
    c.leave(dir.path() / "instance");
    InstanceProbe probe = probe_instance(dir.path());
    if (c.taken_over) {
      ASSERT_EQ(probe.kind, Kind::kFirst) << c.what << ": " << probe.detail;
      auto signals = serve_in_background(probe.listen_fd);
      EXPECT_EQ(probe_instance(dir.path()).kind, Kind::kSignalled) << c.what;
      EXPECT_TRUE(testing::eventually([&] { return *signals == 1; })) << c.what;
    } else {
      EXPECT_EQ(probe.kind, Kind::kUnreached) << c.what;
      EXPECT_NE(probe.detail.find("is a folder, not the instance socket"), std::string::npos) << probe.detail;
      EXPECT_TRUE(fs::is_directory(dir.path() / "instance" / "inside")) << c.what;
    }
  }
  std::ifstream in(target);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "kept");
}

// Many starts at once over a stale file: exactly one becomes the instance,
// and every other one reaches it.
TEST(ShellInstanceTest, ConcurrentStartsMakeExactlyOneInstance) {
  PrivateDir dir;
  leave_stale_socket(dir.path() / "instance");
  constexpr int kStarts = 8;
  std::vector<InstanceProbe> probes(kStarts);
  std::vector<std::thread> threads;
  // The one that becomes the instance serves at once, as the program does
  // once set up; the others wait for its answer.
  for (int i = 0; i < kStarts; ++i)
    threads.emplace_back([&, i] {
      probes[i] = probe_instance(dir.path());
      if (probes[i].kind == Kind::kFirst) serve_in_background(probes[i].listen_fd);
    });
  for (auto& t : threads) t.join();
  int first = 0, signalled = 0;
  for (const auto& p : probes) {
    if (p.kind == Kind::kFirst) ++first;
    if (p.kind == Kind::kSignalled) ++signalled;
  }
  EXPECT_EQ(first, 1);
  EXPECT_EQ(signalled, kStarts - 1);
}

// A quit reaches the running instance as a request of its own and is
// answered; with nobody running it says so and becomes no instance, leaving
// whatever it found in the socket's place.
TEST(ShellInstanceTest, QuitReachesTheInstanceAndNeverStartsOne) {
  PrivateDir dir;
  InstanceProbe first = probe_instance(dir.path());
  ASSERT_EQ(first.kind, Kind::kFirst);
  auto signals = serve_in_background(first.listen_fd);
  EXPECT_EQ(probe_instance(dir.path(), InstanceRequest::kQuit).kind, Kind::kSignalled);
  EXPECT_TRUE(testing::eventually([&] { return signals->quits == 1; }));
  EXPECT_EQ(probe_instance(dir.path()).kind, Kind::kSignalled);
  EXPECT_TRUE(testing::eventually([&] { return signals->shows == 1; }));
  EXPECT_EQ(signals->quits, 1);

  // A quit that gave up before the instance read it (the instance was
  // frozen, the start said so) is not carried out once the instance thaws.
  {
    PrivateDir late;
    InstanceProbe frozen = probe_instance(late.path());
    ASSERT_EQ(frozen.kind, Kind::kFirst);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = address_of(late.path() / "instance");
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::write(fd, "quit\n", 5), 5);
    ::close(fd);
    auto thawed = serve_in_background(frozen.listen_fd);
    EXPECT_EQ(probe_instance(late.path()).kind, Kind::kSignalled);
    EXPECT_TRUE(testing::eventually([&] { return thawed->shows == 1; }));
    EXPECT_EQ(thawed->quits, 0);
  }

  for (bool stale : {false, true}) {
    PrivateDir empty;
    if (stale) leave_stale_socket(empty.path() / "instance");
    InstanceProbe quit = probe_instance(empty.path(), InstanceRequest::kQuit);
    EXPECT_EQ(quit.kind, Kind::kNoInstance) << quit.detail;
    EXPECT_EQ(quit.listen_fd, -1);
    EXPECT_EQ(fs::exists(fs::symlink_status(empty.path() / "instance")), stale);
    // The place is still free for a real start.
    InstanceProbe real = probe_instance(empty.path());
    EXPECT_EQ(real.kind, Kind::kFirst) << real.detail;
    if (real.listen_fd >= 0) ::close(real.listen_fd);
  }
}

// A frozen instance (its listener never accepts; or the probe lock held by
// a start stuck on it) makes a start give up within its time-out and say
// that the instance does not answer, for a show and a quit alike.
TEST(ShellInstanceTest, AFrozenInstanceIsReportedNotWaitedForForever) {
  struct Case {
    const char* what;
    bool fill_backlog;
    bool hold_lock;
  };
  const std::vector<Case> cases = {
      {"listener that never accepts", false, false},
      {"listener whose backlog is full", true, false},
      {"probe lock held by a stuck start", false, true},
  };
  for (const auto& c : cases) {
    for (InstanceRequest request : {InstanceRequest::kShow, InstanceRequest::kQuit}) {
      PrivateDir dir;
      fs::path path = dir.path() / "instance";
      sockaddr_un addr = address_of(path);
      int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
      ASSERT_EQ(::listen(listener, 0), 0);
      std::vector<int> queued;
      if (c.fill_backlog) {
        for (;;) {
          int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
          if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ASSERT_EQ(errno, EAGAIN) << std::strerror(errno);
            ::close(fd);
            break;
          }
          queued.push_back(fd);
        }
      }
      int lock = -1;
      if (c.hold_lock) {
        lock = ::open((dir.path() / "instance.lock").c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
      }
      auto probe = std::async(std::launch::async, [&] {
        return probe_instance(dir.path(), request, std::chrono::milliseconds(300));
      });
      // Without a time-out the probe would wait for ever; this only bounds
      // how long the test waits to see that.
      ASSERT_EQ(probe.wait_for(std::chrono::seconds(60)), std::future_status::ready) << c.what;
      InstanceProbe p = probe.get();
      EXPECT_EQ(p.kind, Kind::kUnresponsive) << c.what << ": " << p.detail;
      EXPECT_NE(p.detail.find("the running instance does not answer"), std::string::npos) << p.detail;
      EXPECT_EQ(p.listen_fd, -1);
      EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << c.what << ": its socket is left alone";
      for (int fd : queued) ::close(fd);
      if (lock >= 0) ::close(lock);
      ::close(listener);
    }
  }
}

TEST(ShellInstanceTest, TheFolderIsPrivate) {
  testing::TempDir temp;
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  std::string previous = saved ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", temp.path().c_str(), 1);
  auto dir = instance_socket_dir();
  ASSERT_TRUE(dir) << dir.error_text();
  EXPECT_EQ(*dir, temp.path() / "net.quorvenix.Tamolu");
  struct stat st {};
  ASSERT_EQ(::stat(dir->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A folder left open to others is closed again.
  ::chmod(dir->c_str(), 0755);
  ASSERT_TRUE(instance_socket_dir());
  ASSERT_EQ(::stat(dir->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A file in its place is refused.
  fs::remove_all(*dir);
  { std::ofstream(*dir) << "x"; }
  EXPECT_FALSE(instance_socket_dir());
  if (saved)
    ::setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
  else
    ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace tamolu::shell
