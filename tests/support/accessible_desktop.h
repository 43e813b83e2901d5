// A private desktop for the tests that read windows through the
// accessibility bus: an Xvfb and a session bus of their own, on which the
// accessibility bus starts on demand with its switch off, as in a fresh
// session. Header-only: only the platform tests, which link GIO, use it.
#pragma once

#include <gio/gio.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "fixtures/sessions.h"

namespace tamolu::testing {

// The programs such a desktop needs.
inline constexpr const char* kAccessibleDesktopPrograms[] = {"Xvfb", "dbus-daemon",
                                                             "/usr/libexec/at-spi-bus-launcher"};

// org.a11y.Status IsEnabled on the session bus at `session_address`; nothing
// when the bus or the accessibility bus does not answer.
inline std::optional<bool> accessibility_enabled(const std::string& session_address) {
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      session_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (!bus) return std::nullopt;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  std::optional<bool> enabled;
  if (reply) {
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) enabled = g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return enabled;
}

class AccessibleDesktop {
 public:
  // Starts the X server and the session bus, and points this process's bus
  // clients (the sampler's address reader among them) at that bus. Null
  // when either does not start.
  static std::unique_ptr<AccessibleDesktop> start() {
    auto desktop = std::unique_ptr<AccessibleDesktop>(new AccessibleDesktop);
    desktop->server_ = XServer::start();
    if (!desktop->server_) return nullptr;
    // The session bus starts the accessibility bus on demand; both need the
    // display, and no settings daemon is wanted.
    desktop->bus_ = DbusDaemon::start({{"DISPLAY", desktop->server_->display()},
                                       {"GSETTINGS_BACKEND", "memory"},
                                       {"AT_SPI_BUS_ADDRESS", std::nullopt}});
    if (!desktop->bus_) return nullptr;
    // The reader finds the accessibility bus through the session bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", desktop->bus_->address().c_str(), 1);
    unsetenv("AT_SPI_BUS_ADDRESS");
    return desktop;
  }

  const std::string& display() const { return server_->display(); }
  const std::string& bus_address() const { return bus_->address(); }

  // The environment of a program shown on this desktop: its display and
  // bus, and none of the variables that would switch its accessibility on
  // or off by themselves.
  EnvChanges program_env() const {
    return {{"DISPLAY", display()},
            {"DBUS_SESSION_BUS_ADDRESS", bus_address()},
            {"GSETTINGS_BACKEND", "memory"},
            {"NO_AT_BRIDGE", std::nullopt},
            {"AT_SPI_BUS_ADDRESS", std::nullopt}};
  }

 private:
  AccessibleDesktop() = default;
  std::unique_ptr<XServer> server_;
  std::unique_ptr<DbusDaemon> bus_;
};

}  // namespace tamolu::testing
