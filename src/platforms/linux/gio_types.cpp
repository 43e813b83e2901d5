// The GIO classes the sensor threads use, made ready on the main thread.
//
// GLib's type system can deadlock two threads: a class initialiser holds the
// type system's class lock while it waits for a type that another thread is
// registering for the first time, and that registration (adding the type's
// interfaces) waits for the same lock. At start the power watcher opens its
// bus while the main thread builds the web context, whose class initialiser
// parses the inspector server address: both reach the socket address types
// at once, and the program stalls before its window is shown. Types that
// are registered and whose classes are initialised take no lock again, so
// they are made ready here before any sensor thread runs.
#include <gio/gio.h>

#include "platforms/sensors.h"

namespace tamolu::platform {

void prepare_bus_types() {
  // A bus opened the way the sensor threads open theirs readies every class
  // on the way to the socket. Nothing can listen below /dev/null, so the
  // attempt fails at once, without a peer and without waiting.
  GError* error = nullptr;
  GDBusConnection* none = g_dbus_connection_new_for_address_sync(
      "unix:path=/dev/null/none",
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (none) g_object_unref(none);
  g_clear_error(&error);
  // The address types the shell's web context reaches for as well.
  for (GType type : {G_TYPE_INET_ADDRESS, G_TYPE_INET_SOCKET_ADDRESS})
    g_type_class_unref(g_type_class_ref(type));
}

}  // namespace tamolu::platform
