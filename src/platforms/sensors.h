// The activity sensors: the foreground-window sampler, the idle watcher and
// the power watcher. Each entry point is a thread body that catches every
// exception at its root (recorded as a panic) and never lets one escape.
//
// The plain forms are what the program starts; they run until the process
// ends. The forms with options and a stop token exist for tests: they name
// the X display or bus to use, shorten the periods, and end when stop is
// requested. A platform other than Linux provides the same functions.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace tamolu {
struct App;
}

namespace tamolu::platform {

struct SamplerOptions {
  // X display name; empty means $DISPLAY.
  std::string display;
  std::chrono::milliseconds period{1000};
  // Accessibility bus address for the browser address reader; empty means
  // the usual discovery ($AT_SPI_BUS_ADDRESS, then org.a11y.Bus on the
  // session bus).
  std::string accessibility_bus;
  // Called on the sampler's thread after every pass (tests count passes).
  std::function<void()> after_pass;
};

struct IdleOptions {
  std::string display;  // empty means $DISPLAY
  std::chrono::milliseconds period{5000};
};

struct PowerOptions {
  // D-Bus address standing in for the system bus; empty means the system
  // bus ($DBUS_SYSTEM_BUS_ADDRESS or the default socket).
  std::string bus_address;
  // Called on the watcher's thread once the subscription is in place.
  std::function<void()> on_subscribed;
};

// Samples the foreground window once a second and sends a WindowRecord on
// app.tracker_channel when its title text has changed, or on every pass
// while the user is idle. Never returns.
void poll_foreground_window(App& app);
void poll_foreground_window(App& app, const SamplerOptions& options, std::stop_token stop);

// Keeps app.idle_seconds and emits "idleDetected" every period. While the
// idle time cannot be read (no X display, no screen-saver extension) the
// user counts as not idle, and a lost display is connected to again. Never
// returns.
void watch_idle(App& app);
void watch_idle(App& app, const IdleOptions& options, std::stop_token stop);

// Sends Suspend and Resume on app.tracker_channel when logind announces a
// sleep and the wake from it. Returns only when the bus cannot be reached or
// the connection closes.
void run_power_watch(App& app);
void run_power_watch(App& app, const PowerOptions& options, std::stop_token stop);

// Readies, on the calling thread, the library classes the sensor threads
// open their buses with. Called on the main thread before any sensor thread
// starts: a thread that readies them itself while the main thread readies a
// class of its own can stall both.
void prepare_bus_types();

}  // namespace tamolu::platform
