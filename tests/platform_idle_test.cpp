// The idle watcher: its counter rule over sequences of checks, the X
// screen-saver reading, and the thread against a private X server.
#include <gtest/gtest.h>
#include <xcb/xtest.h>

#include <atomic>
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
    if (!testing::have_program("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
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
  std::this_thread::sleep_for(1500ms);
  auto idle = x->idle_milliseconds();
  ASSERT_TRUE(idle);
  EXPECT_GE(*idle, 1000u);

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

TEST_F(IdleWatchTest, EndsQuietlyWhenTheIdleTimeCannotBeRead) {
  std::atomic<bool> ended{false};
  IdleOptions options{server_->display(), 100ms};
  std::jthread watcher([&] {
    watch_idle(*app_, options, {});
    ended = true;
  });
  ASSERT_TRUE(testing::eventually([&] { return !shell_.events().empty(); }));
  server_->stop();
  EXPECT_TRUE(testing::eventually([&] { return ended.load(); }));
  watcher.join();

  // No display at all: it ends at once.
  ended = false;
  std::jthread again([&] {
    watch_idle(*app_, options, {});
    ended = true;
  });
  again.join();
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace tamolu::platform
