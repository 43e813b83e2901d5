#include "shell/tray.h"

#include <libayatana-appindicator/app-indicator.h>

#include <fstream>

#include "base/config.h"
#include "shell/assets.h"
#include "shell/instance_socket.h"

namespace tamolu::shell {

namespace {

constexpr const char* kIconName = "tamolu-tray";

// The indicator takes its image by icon name from a folder: the embedded
// tray image is written once per start into the private runtime folder.
Result<std::filesystem::path> write_icon() {
  TRY_ASSIGN(auto dir, instance_socket_dir());
  auto file = dir / (std::string(kIconName) + ".png");
  auto temp = dir / (std::string(kIconName) + ".png.tmp");
  auto bytes = tray_icon_png();
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return make_error("cannot write the tray icon");
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) return make_error("cannot write the tray icon: " + ec.message());
  return dir;
}

void on_item_activated(GtkMenuItem* item, gpointer data) {
  auto* handler = static_cast<MenuHandler*>(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "tamolu-id"));
  if (*handler && id) (*handler)(id);
}

}  // namespace

Result<std::unique_ptr<Tray>> Tray::create(const std::string& id) {
  std::unique_ptr<Tray> tray(new Tray());
  tray->id_ = id;
  std::string app_id = std::string(config::kIdentifier) + "." + id;
  auto dir = write_icon();
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (dir) {
    tray->indicator_ = app_indicator_new_with_path(app_id.c_str(), kIconName,
                                                   APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                   dir->c_str());
  } else {
    // Without the image the icon still carries the menu.
    tray->indicator_ = app_indicator_new(app_id.c_str(), "application-x-executable",
                                         APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  }
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!tray->indicator_) return make_error("failed to create the tray icon");
  return tray;
}

Tray::~Tray() {
  if (indicator_) g_object_unref(indicator_);
}

Status Tray::set_menu(const std::vector<MenuItem>& items, MenuHandler handler) {
  handler_ = std::move(handler);
  GtkWidget* menu = gtk_menu_new();
  if (!menu) return make_error("failed to create the tray menu");
  for (const auto& item : items) {
    GtkWidget* widget = item.id.empty() ? gtk_separator_menu_item_new()
                                        : gtk_menu_item_new_with_label(item.text.c_str());
    if (!widget) return make_error("failed to create a tray menu item");
    if (!item.id.empty()) {
      g_object_set_data_full(G_OBJECT(widget), "tamolu-id", g_strdup(item.id.c_str()), g_free);
      g_signal_connect(widget, "activate", G_CALLBACK(on_item_activated), &handler_);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  gtk_widget_show_all(menu);
  app_indicator_set_menu(indicator_, GTK_MENU(menu));
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
  menu_ = menu;
  return {};
}

void Tray::remove() {
  if (indicator_) app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
}

}  // namespace tamolu::shell
