// A sensor thread opening its bus while the main thread is inside a class
// initialiser of its own, as at start when the shell builds its web context:
// the thread must not need the type system's class lock the main thread
// holds, and the main thread must then get the socket address types without
// waiting for the thread.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platforms/sensors.h"
#include "support/test_support.h"

namespace tamolu::platform {
namespace {

using namespace std::chrono_literals;

enum Outcome { kDone = 0, kThreadStalled = 2, kNoAddress = 3 };

App* watched_app = nullptr;

// Stands in for the web context's class: while it is initialised the class
// lock is held, the power watcher runs to its end on a thread of its own,
// and then the inspector address is parsed as the web context does.
void class_init(gpointer, gpointer) {
  std::mutex m;
  std::condition_variable cv;
  bool ended = false;
  std::thread watcher([&] {
    run_power_watch(*watched_app);
    std::lock_guard lock(m);
    ended = true;
    cv.notify_all();
  });
  std::unique_lock lock(m);
  // A thread blocked on the class lock never ends: a generous bound tells
  // that from a slow machine.
  if (!cv.wait_for(lock, 30s, [&] { return ended; })) std::_Exit(kThreadStalled);
  lock.unlock();
  watcher.join();
  GSocketAddress* address = g_inet_socket_address_new_from_string("127.0.0.1", 9);
  if (!address) std::_Exit(kNoAddress);
  g_object_unref(address);
}

TEST(BusTypes, PowerWatcherOpensItsBusWhileTheMainThreadInitialisesAClass) {
  testing::TempDir dir;
  App app(dir.path());
  // A system bus that is not there, as on a machine without one: the
  // watcher looks the address up, fails to connect and ends.
  std::string absent = "unix:path=" + (dir.path() / "no-system-bus").string();
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", absent.c_str(), 1);
    watched_app = &app;
    prepare_bus_types();
    GTypeInfo info{};
    info.class_size = sizeof(GObjectClass);
    info.class_init = class_init;
    info.instance_size = sizeof(GObject);
    GType type = g_type_register_static(G_TYPE_OBJECT, "TamoluTestContext", &info, GTypeFlags(0));
    g_type_class_unref(g_type_class_ref(type));
    std::_Exit(kDone);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kDone)
      << (WEXITSTATUS(status) == kThreadStalled ? "the watcher stalled on the class lock"
                                                : "no socket address");
}

}  // namespace
}  // namespace tamolu::platform
