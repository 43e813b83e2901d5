// A private desktop for the tests that read windows through the
// accessibility bus: an Xvfb and a session bus of their own, on which the
// accessibility bus starts on demand with its switch off, as in a fresh
// session. Header-only: only the platform tests, which link GIO, use it.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "fixtures/sessions.h"

namespace tamolu::testing {

// The first program such a desktop needs that is not installed; null when
// all of them are.
inline const char* missing_desktop_program() {
  for (const char* program : {"Xvfb", "dbus-daemon", "/usr/libexec/at-spi-bus-launcher"})
    if (!have_program(program)) return program;
  return nullptr;
}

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

// Waits until the process `pid` shows a window (a frame) on the
// accessibility bus that the session bus at `session_address` names, as a
// program does a moment after its window is mapped; answers whether it did
// within `timeout`.
inline bool wait_for_accessible_window(const std::string& session_address, uint32_t pid,
                                       std::chrono::milliseconds timeout) {
  auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  auto call = [](GDBusConnection* bus, const char* name, const char* path, const char* interface,
                 const char* method, GVariant* args, const char* type) {
    return g_dbus_connection_call_sync(bus, name, path, interface, method, args,
                                       G_VARIANT_TYPE(type), G_DBUS_CALL_FLAGS_NONE, 5000,
                                       nullptr, nullptr);
  };
  GDBusConnection* session =
      g_dbus_connection_new_for_address_sync(session_address.c_str(), flags, nullptr, nullptr, nullptr);
  if (!session) return false;
  GVariant* reply = call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                         nullptr, "(s)");
  g_object_unref(session);
  if (!reply) return false;
  const char* address = nullptr;
  g_variant_get(reply, "(&s)", &address);
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, nullptr);
  g_variant_unref(reply);
  if (!bus) return false;
  auto shown = [&] {
    GVariant* apps = call(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                          "org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))");
    if (!apps) return false;
    bool found = false;
    GVariantIter* iter = nullptr;
    g_variant_get(apps, "(a(so))", &iter);
    const char* name = nullptr;
    const char* path = nullptr;
    while (!found && g_variant_iter_next(iter, "(&s&o)", &name, &path)) {
      GVariant* owner = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                             g_variant_new("(s)", name), "(u)");
      if (!owner) continue;
      uint32_t owner_pid = 0;
      g_variant_get(owner, "(u)", &owner_pid);
      g_variant_unref(owner);
      if (owner_pid != pid) continue;
      GVariant* frames = call(bus, name, path, "org.a11y.atspi.Accessible", "GetChildren",
                              nullptr, "(a(so))");
      if (!frames) continue;
      GVariant* list = g_variant_get_child_value(frames, 0);
      found = g_variant_n_children(list) > 0;
      g_variant_unref(list);
      g_variant_unref(frames);
    }
    g_variant_iter_free(iter);
    g_variant_unref(apps);
    return found;
  };
  bool found = eventually(shown, timeout);
  g_object_unref(bus);
  return found;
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
