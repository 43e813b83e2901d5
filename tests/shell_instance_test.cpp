// The single-instance socket: first and second starts, stale socket files,
// concurrent starts, the private folder, and the server's signals.
#include <gtest/gtest.h>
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
#include <memory>
#include <thread>
#include <vector>

#include "shell/instance_socket.h"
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

// Serves a listening socket on a thread of its own for the rest of the
// test binary; the counter outlives the test that made it.
std::shared_ptr<std::atomic<int>> serve_in_background(int fd) {
  auto count = std::make_shared<std::atomic<int>>(0);
  std::thread([fd, count] { serve_instance(fd, [count] { ++*count; }); }).detach();
  return count;
}

bool wait_for(const std::function<bool()>& done) {
  for (int i = 0; i < 100 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return done();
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
  EXPECT_EQ(probe_instance(dir.path()).kind, Kind::kSignalled);
  auto signals = serve_in_background(first.listen_fd);
  EXPECT_TRUE(wait_for([&] { return *signals == 1; }));

  // Two quick starts bring the window forward twice.
  EXPECT_EQ(probe_instance(dir.path()).kind, Kind::kSignalled);
  EXPECT_EQ(probe_instance(dir.path()).kind, Kind::kSignalled);
  EXPECT_TRUE(wait_for([&] { return *signals == 3; }));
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
  EXPECT_TRUE(wait_for([&] { return *signals == 2; }));
}

TEST(ShellInstanceTest, StaleSocketFileIsTakenOver) {
  PrivateDir dir;
  leave_stale_socket(dir.path() / "instance");
  InstanceProbe probe = probe_instance(dir.path());
  ASSERT_EQ(probe.kind, Kind::kFirst) << probe.detail;
  auto signals = serve_in_background(probe.listen_fd);
  EXPECT_EQ(probe_instance(dir.path()).kind, Kind::kSignalled);
  EXPECT_TRUE(wait_for([&] { return *signals == 1; }));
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
      EXPECT_TRUE(wait_for([&] { return *signals == 1; })) << c.what;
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
  for (int i = 0; i < kStarts; ++i)
    threads.emplace_back([&, i] { probes[i] = probe_instance(dir.path()); });
  for (auto& t : threads) t.join();
  int first = 0, signalled = 0;
  for (const auto& p : probes) {
    if (p.kind == Kind::kFirst) {
      ++first;
      serve_in_background(p.listen_fd);
    }
    if (p.kind == Kind::kSignalled) ++signalled;
  }
  EXPECT_EQ(first, 1);
  EXPECT_EQ(signalled, kStarts - 1);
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
