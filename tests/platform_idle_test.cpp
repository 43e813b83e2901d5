// The idle watcher: its counter rule over sequences of checks, the X
// screen-saver reading, and the thread against a private X server.
#include <gtest/gtest.h>
#include <xcb/xtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fixtures/sessions.h"
#include "fixtures/x_desktop.h"
#include "platforms/idle_rule.h"
#include "platforms/linux/x_client.h"
#include "platforms/sensors.h"
#include "support/test_support.h"

namespace tamolu::platform {
namespace {

using namespace std::chrono_literals;

struct Expected {
  uint64_t system_idle;  // whole seconds since the last input, at this check
  uint64_t counter;      // idle_seconds after the check
  int event;             // -1 nothing sent, 0 false, 1 true
};

TEST(IdleRule, SequencesOfChecks) {
  const std::vector<std::pair<const char*, std::vector<Expected>>> cases = {
      {"input before every check", {{0, 0, 0}, {3, 0, 0}, {4, 0, 0}, {1, 0, 0}}},
      {"away: the counter follows, true from 300 on, false after input",
       {{5, 5, -1}, {10, 10, -1}, {295, 295, -1}, {300, 300, 1}, {305, 305, 1}, {2, 0, 0}}},
      {"growth of 4 counts as input; the next check adds the whole idle time",
       {{5, 5, -1}, {9, 0, 0}, {14, 14, -1}}},
      {"a long gap between checks jumps straight to idle", {{400, 400, 1}, {405, 405, 1}}},
      {"input between checks and a new idle stretch already over 5 seconds",
       {{300, 300, 1}, {7, 0, 0}, {12, 12, -1}}},
  };
  for (const auto& [name, checks] : cases) {
    uint64_t counter = 0;
    for (size_t i = 0; i < checks.size(); ++i) {
      IdleCheck check = check_idle(counter, checks[i].system_idle);
      counter = check.idle_seconds;
      int event = check.emit ? (check.idle ? 1 : 0) : -1;
      EXPECT_EQ(counter, checks[i].counter) << name << ", check " << i;
      EXPECT_EQ(event, checks[i].event) << name << ", check " << i;
    }
  }
}

TEST(IdleRule, ExtremesDoNotOverflow) {
  EXPECT_EQ(whole_idle_seconds(UINT32_MAX), 4294967u);
  EXPECT_EQ(whole_idle_seconds(999), 0u);
  IdleCheck check = check_idle(UINT64_MAX - 2, UINT64_MAX);
  EXPECT_EQ(check.idle_seconds, 0u);  // growth of 2: input
  check = check_idle(0, UINT64_MAX);
  EXPECT_EQ(check.idle_seconds, UINT64_MAX);
  EXPECT_TRUE(check.idle);
}

class IdleWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TAMOLU_NEED_TOOL(testing::have_program("Xvfb"), "Xvfb is not installed");
    server_ = testing::XServer::start();
    ASSERT_TRUE(server_) << "Xvfb did not start";
    app_ = std::make_unique<App>(dir_.path());
    app_->shell = &shell_;
  }

  std::unique_ptr<testing::XServer> server_;
  testing::TempDir dir_;
  testing::FakeShell shell_;
  std::unique_ptr<App> app_;
};

TEST_F(IdleWatchTest, ScreenSaverIdleTimeGrowsAndInputResetsIt) {
  auto x = x11::XClient::connect(server_->display());
  ASSERT_TRUE(x);
  testing::XDesktop input(server_->display());
  // Nobody touches the server: its idle time grows past a second.
  std::optional<uint32_t> idle;
  EXPECT_TRUE(testing::eventually([&] {
    idle = x->idle_milliseconds();
    return idle && *idle >= 1000u;
  })) << (idle ? std::to_string(*idle) + " ms" : "unreadable");

  xcb_test_fake_input(input.raw(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, input.root(), 200, 150, 0);
  input.sync();
  idle = x->idle_milliseconds();
  ASSERT_TRUE(idle);
  EXPECT_LT(*idle, 1000u);
}

TEST_F(IdleWatchTest, ActiveUserGetsFalseAndTheCounterIsCleared) {
  app_->idle_seconds = 120;
  IdleOptions options{server_->display(), 100ms};
  std::jthread watcher([&](std::stop_token stop) { watch_idle(*app_, options, stop); });
  ASSERT_TRUE(testing::eventually([&] { return shell_.events().size() >= 3; }));
  watcher.request_stop();
  watcher.join();
  for (const auto& event : shell_.events()) {
    EXPECT_EQ(event.name, "idleDetected");
    EXPECT_EQ(event.payload, false);
  }
  EXPECT_EQ(app_->idle_seconds.load(), 0u);
}

TEST_F(IdleWatchTest, GoesOnAsNotIdleWhileTheIdleTimeCannotBeRead) {
  std::atomic<bool> ended{false};
  IdleOptions options{server_->display(), 100ms};
  auto start = [&] {
    return std::jthread([&](std::stop_token stop) {
      watch_idle(*app_, options, stop);
      ended = true;
    });
  };
  auto more_events = [&](size_t count) {
    size_t target = shell_.events().size() + count;
    return testing::eventually([&] { return shell_.events().size() >= target; });
  };
  std::jthread watcher = start();
  ASSERT_TRUE(testing::eventually([&] { return !shell_.events().empty(); }));
  server_->stop();
  // It goes on checking, the user counting as present, until it is stopped.
  EXPECT_TRUE(more_events(3));
  EXPECT_FALSE(ended);
  watcher.request_stop();
  watcher.join();
  EXPECT_TRUE(ended);

  // No display at all from the start: the same, and a counter left high
  // drops to 0.
  ended = false;
  app_->idle_seconds = 400;
  watcher = start();
  EXPECT_TRUE(more_events(3));
  EXPECT_EQ(app_->idle_seconds.load(), 0u);
  EXPECT_FALSE(ended);
  watcher.request_stop();
  watcher.join();
  EXPECT_TRUE(ended);
  for (const auto& event : shell_.events()) {
    EXPECT_EQ(event.name, "idleDetected");
    EXPECT_EQ(event.payload, false);
  }
}

// Xvfb whose clocks the test moves forward: libfaketime adds the offset
// written in a file (read again every second) to every clock the server
// reads, so an idle time of minutes takes no minutes. On a display number
// of its own, far above those that servers picking the lowest free number
// take, so that it is still free for a restart.
class ClockedXServer {
 public:
  static constexpr const char* kLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";

  explicit ClockedXServer(const std::filesystem::path& folder) : offset_file_(folder / "offset") {
    set_offset_seconds(0);
  }
  bool start() {
    if (number_.empty()) {
      unsigned seed = static_cast<unsigned>(getpid());
      for (int attempt = 0; attempt < 20 && !server_; ++attempt) {
        std::string n = std::to_string(1000 + (seed + 53u * static_cast<unsigned>(attempt)) % 400);
        if (std::filesystem::exists("/tmp/.X11-unix/X" + n) || std::filesystem::exists("/tmp/.X" + n + "-lock"))
          continue;
        if (launch(n)) number_ = n;
      }
      return !number_.empty();
    }
    return launch(number_);
  }
  void stop() { server_.reset(); }
  std::string display() const { return ":" + number_; }
  // Written whole and then renamed into place: never read half-written.
  void set_offset_seconds(int seconds) {
    auto next = offset_file_;
    next += ".next";
    std::ofstream(next) << "+" << seconds << "\n";
    std::filesystem::rename(next, offset_file_);
  }

 private:
  bool launch(const std::string& number) {
    server_ = std::make_unique<testing::Child>(
        std::vector<std::string>{"Xvfb", ":" + number, "-displayfd", "3", "-noreset", "-screen", "0",
                                 "640x480x24", "-nolisten", "tcp"},
        testing::EnvChanges{{"LD_PRELOAD", kLibrary},
                            {"FAKETIME_TIMESTAMP_FILE", offset_file_.string()},
                            {"FAKETIME_CACHE_DURATION", "1"}},
        3);
    auto reported = server_->first_line();
    if (!reported || *reported != number) server_.reset();
    return server_ != nullptr;
  }

  std::filesystem::path offset_file_;
  std::string number_;
  std::unique_ptr<testing::Child> server_;
};

TEST_F(IdleWatchTest, LostDisplayWhileIdleDropsTheCounterAndAServerBackIsReadAgain) {
  TAMOLU_NEED_TOOL(access(ClockedXServer::kLibrary, R_OK) == 0, "libfaketime is not installed");
  ClockedXServer clocked(dir_.path());
  ASSERT_TRUE(clocked.start()) << "Xvfb did not start";
  IdleOptions options{clocked.display(), 100ms};
  std::jthread watcher([&](std::stop_token stop) { watch_idle(*app_, options, stop); });
  auto last_event_is = [&](bool idle) {
    auto events = shell_.events();
    return !events.empty() && events.back().payload == idle;
  };
  auto idle_and_told = [&] { return app_->idle_seconds.load() >= 300 && last_event_is(true); };
  auto present_and_told = [&] { return app_->idle_seconds.load() == 0 && last_event_is(false); };

  ASSERT_TRUE(testing::eventually(present_and_told));
  clocked.set_offset_seconds(400);  // no input for 400 seconds
  ASSERT_TRUE(testing::eventually(idle_and_told));

  clocked.stop();
  EXPECT_TRUE(testing::eventually(present_and_told));

  // A server on the same display again, and again nobody touches it.
  ASSERT_TRUE(clocked.start()) << "could not restart Xvfb on " << clocked.display();
  clocked.set_offset_seconds(800);
  EXPECT_TRUE(testing::eventually(idle_and_told));
  watcher.request_stop();
  watcher.join();
}

}  // namespace
}  // namespace tamolu::platform
