// The power watcher against a private bus standing in for the system bus,
// with the test playing logind.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "fixtures/sessions.h"
#include "platforms/sensors.h"
#include "support/test_support.h"

namespace tamolu::platform {
namespace {

using namespace std::chrono_literals;

// A peer on the test bus that can emit PrepareForSleep, with or without
// owning logind's name.
class Peer {
 public:
  explicit Peer(const std::string& address) {
    bus_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  }
  ~Peer() {
    if (bus_) g_object_unref(bus_);
  }
  bool ok() const { return bus_ != nullptr; }

  bool own_logind_name() {
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.login1", 4u /* do not queue */),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!reply) return false;
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    return result == 1;  // primary owner
  }

  // Emits the signal and waits until the bus has routed it: a reply to a
  // later call on the same connection comes after it.
  void prepare_for_sleep(bool going_to_sleep) {
    g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/login1",
                                  "org.freedesktop.login1.Manager", "PrepareForSleep",
                                  g_variant_new("(b)", going_to_sleep), nullptr);
    GVariant* id = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                               "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                               G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (id) g_variant_unref(id);
  }

 private:
  GDBusConnection* bus_ = nullptr;
};

class PowerWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TAMOLU_NEED_TOOL(testing::have_program("dbus-daemon"), "dbus-daemon is not installed");
    daemon_ = testing::DbusDaemon::start();
    ASSERT_TRUE(daemon_) << "dbus-daemon did not start";
    app_ = std::make_unique<App>(dir_.path());
  }

  // Starts the watcher and waits until it listens.
  void start_watcher() {
    std::promise<void> subscribed;
    auto ready = subscribed.get_future();
    PowerOptions options;
    options.bus_address = daemon_->address();
    options.on_subscribed = [&subscribed] { subscribed.set_value(); };
    watcher_ = std::jthread([this, options](std::stop_token stop) {
      run_power_watch(*app_, options, stop);
      ended_ = true;
    });
    ASSERT_EQ(ready.wait_for(10s), std::future_status::ready);
  }

  std::unique_ptr<testing::DbusDaemon> daemon_;
  testing::TempDir dir_;
  std::unique_ptr<App> app_;
  std::jthread watcher_;
  std::atomic<bool> ended_{false};
};

TEST_F(PowerWatchTest, SleepAndWakeBecomeSuspendThenResume) {
  start_watcher();
  Peer impostor(daemon_->address());
  Peer logind(daemon_->address());
  ASSERT_TRUE(impostor.ok() && logind.ok());
  ASSERT_TRUE(logind.own_logind_name());

  // The same signal from a peer that is not logind is not believed.
  impostor.prepare_for_sleep(false);
  logind.prepare_for_sleep(true);
  logind.prepare_for_sleep(false);

  auto first = app_->tracker_channel.receive_for(5s);
  ASSERT_TRUE(first);
  EXPECT_TRUE(std::holds_alternative<Suspend>(*first));
  auto second = app_->tracker_channel.receive_for(5s);
  ASSERT_TRUE(second);
  EXPECT_TRUE(std::holds_alternative<Resume>(*second));
  EXPECT_FALSE(app_->tracker_channel.receive_for(300ms));

  watcher_.request_stop();
  watcher_.join();
  EXPECT_TRUE(ended_);
}

TEST_F(PowerWatchTest, EndsWhenTheBusGoesAway) {
  start_watcher();
  daemon_.reset();
  EXPECT_TRUE(testing::eventually([&] { return ended_.load(); }));
}

TEST_F(PowerWatchTest, EndsWhenTheBusCannotBeReached) {
  PowerOptions options;
  options.bus_address = "unix:path=" + (dir_.path() / "no-such-socket").string();
  run_power_watch(*app_, options, {});  // returns instead of waiting forever
  EXPECT_FALSE(app_->tracker_channel.receive_for(10ms));
}

}  // namespace
}  // namespace tamolu::platform
