#include "shell/start_failure.h"

#include <gtk/gtk.h>
#include <libnotify/notify.h>

#include "base/config.h"

namespace tamolu::shell {

namespace {

// Where no display can be opened, a notification server may still be
// reached on the session bus.
void notify_desktop(const std::string& reason) {
  if (!notify_is_initted() && !notify_init(config::kProductName)) return;
  NotifyNotification* n = notify_notification_new(kStartFailureHeading, reason.c_str(), nullptr);
  notify_notification_set_urgency(n, NOTIFY_URGENCY_CRITICAL);
  notify_notification_set_hint(n, "desktop-entry", g_variant_new_string(config::kIdentifier));
  GError* error = nullptr;
  if (!notify_notification_show(n, &error)) g_clear_error(&error);
  g_object_unref(n);
}

}  // namespace

void show_start_failure(const std::string& reason) {
  if (!gdk_display_get_default()) {
    g_set_prgname("tamolu");
    if (!gtk_init_check(nullptr, nullptr)) {
      notify_desktop(reason);
      return;
    }
  }
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "%s", kStartFailureHeading);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
  // The reason is in the title too, so that window lists (and a check that
  // reads the window's properties) name it.
  const std::string title = std::string(kStartFailureHeading) + ": " + reason;
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace tamolu::shell
