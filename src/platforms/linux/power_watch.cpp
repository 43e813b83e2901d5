// Suspend and resume notices from logind over the system bus.
#include <gio/gio.h>

#include <exception>

#include "app/app.h"
#include "app/run_guarded.h"
#include "platforms/sensors.h"

namespace tamolu::platform {

namespace {

constexpr const char* kLogindName = "org.freedesktop.login1";

// What the signal handler needs. An exception must not unwind through
// GLib's C frames: it is kept here, the loop stops, and it is thrown again
// on the thread's own stack once the loop has returned.
struct Listener {
  App& app;
  GMainLoop* loop = nullptr;
  std::exception_ptr failure;
};

void on_prepare_for_sleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer user_data) {
  auto& listener = *static_cast<Listener*>(user_data);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean going_to_sleep = FALSE;
  g_variant_get(parameters, "(b)", &going_to_sleep);
  try {
    if (going_to_sleep)
      listener.app.tracker_channel.send(Suspend{});
    else
      listener.app.tracker_channel.send(Resume{});
  } catch (...) {
    listener.failure = std::current_exception();
    if (listener.loop) g_main_loop_quit(listener.loop);
  }
}

void on_closed(GDBusConnection*, gboolean, GError*, gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

struct StopCheck {
  std::stop_token* stop;
  GMainLoop* loop;
};

gboolean check_stop(gpointer data) {
  auto* check = static_cast<StopCheck*>(data);
  if (check->stop->stop_requested()) g_main_loop_quit(check->loop);
  return G_SOURCE_CONTINUE;
}

void watch(App& app, const PowerOptions& options, std::stop_token stop) {
  // Everything below runs on this thread's own main context, apart from the
  // shell's default one.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);

  std::string address = options.bus_address;
  if (address.empty()) {
    gchar* system = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    if (system) address = system;
    g_free(system);
  }
  // Lives until the context is drained below, after the last callback.
  Listener listener{app, nullptr, nullptr};
  GDBusConnection* bus = nullptr;
  if (!address.empty()) {
    bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  }
  if (bus) {
    // Matching on the well-known name means only its current owner, logind,
    // is heard; the same signal from any other peer is ignored.
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    listener.loop = loop;
    guint subscription = g_dbus_connection_signal_subscribe(
        bus, kLogindName, "org.freedesktop.login1.Manager", "PrepareForSleep",
        "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_prepare_for_sleep,
        &listener, nullptr);
    // A round trip after AddMatch: once it answers, the bus applies the rule.
    GVariant* id = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                               "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (id) g_variant_unref(id);

    gulong closed = g_signal_connect(bus, "closed", G_CALLBACK(on_closed), loop);
    StopCheck check{&stop, loop};
    GSource* stop_source = nullptr;
    if (stop.stop_possible()) {
      stop_source = g_timeout_source_new(50);
      g_source_set_callback(stop_source, check_stop, &check, nullptr);
      g_source_attach(stop_source, context);
    }
    if (options.on_subscribed) options.on_subscribed();
    if (!g_dbus_connection_is_closed(bus) && !stop.stop_requested()) g_main_loop_run(loop);

    if (stop_source) {
      g_source_destroy(stop_source);
      g_source_unref(stop_source);
    }
    g_signal_handler_disconnect(bus, closed);
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    g_main_loop_unref(loop);
    listener.loop = nullptr;
  }
  // Let pending callbacks of the connection run their cleanup on this context.
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  if (listener.failure) std::rethrow_exception(listener.failure);
}

}  // namespace

void run_power_watch(App& app, const PowerOptions& options, std::stop_token stop) {
  run_guarded(app, [&] { watch(app, options, stop); });
}

void run_power_watch(App& app) { run_power_watch(app, PowerOptions{}, {}); }

}  // namespace tamolu::platform
