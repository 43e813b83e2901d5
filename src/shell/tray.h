// The tray icon "main" (StatusNotifier through libayatana-appindicator).
// Without a StatusNotifier host the icon is simply not shown; that is not
// an error. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"

typedef struct _AppIndicator AppIndicator;

namespace tamolu::shell {

struct MenuItem {
  std::string id;    // empty: a separator
  std::string text;
};

using MenuHandler = std::function<void(const std::string& id)>;

class Tray {
 public:
  // Creates the icon from the embedded tray image, with no menu yet.
  static Result<std::unique_ptr<Tray>> create(const std::string& id);
  ~Tray();

  const std::string& id() const { return id_; }
  Status set_menu(const std::vector<MenuItem>& items, MenuHandler handler);
  void remove();  // hides the icon for good

 private:
  Tray() = default;
  std::string id_;
  AppIndicator* indicator_ = nullptr;
  GtkWidget* menu_ = nullptr;
  MenuHandler handler_;
};

}  // namespace tamolu::shell
