// The main window: a GTK window holding the web view on the front end's
// root page, its navigation policy, and what the page and the tray may do
// with it. Main thread only, but show_main_window (any thread).
#include <gio/gio.h>

#include <algorithm>
#include <cstdio>

#include "base/config.h"
#include "base/links.h"
#include "shell/application.h"
#include "shell/assets.h"
#include "shell/main_thread.h"
#include "shell/scheme.h"
#include "shell/software_gl.h"

// Last: Xlib defines macros (Status, None, Bool) that clash with our names.
#include <gdk/gdkx.h>
#undef Status
#undef None
#undef Bool

namespace tamolu::shell {

namespace {

constexpr int kMinWidth = 1400;  // physical pixels
constexpr int kMinHeight = 968;
// The least the pages are laid out for, in the window's own pixels: where
// the work area is smaller than the program's minimum, the window may be
// made this small, so that it can be moved and put beside another one.
constexpr int kSmallWidth = 800;
constexpr int kSmallHeight = 600;

// The work area (the monitor less its panels) of the monitor the window
// opens on, in the window's own pixels: the one under the pointer, as the
// window is centred there.
GdkRectangle work_area(GtkWidget* window) {
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkMonitor* monitor = nullptr;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr) {
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    monitor = gdk_display_get_monitor_at_point(display, x, y);
  }
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, G_MAXINT, G_MAXINT};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

// The window's smallest size and the size it opens at. Where the work
// area holds the program's minimum, that is both. Where it does not, the
// window opens as large as the work area allows, but its smallest size is
// 800x600 (or the work area, if smaller still): a smallest size equal to
// the work area would pin the window over the whole screen, where it can
// be neither moved nor resized nor tiled. The pages scroll inside.
void fit_to_work_area(GtkWindow* window) {
  int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
  GdkRectangle area = work_area(GTK_WIDGET(window));
  const int own_width = kMinWidth / scale, own_height = kMinHeight / scale;
  const int width = std::max(1, std::min(own_width, area.width));
  const int height = std::max(1, std::min(own_height, area.height));
  GdkGeometry hints{};
  hints.min_width = width;
  hints.min_height = height;
  if (width < own_width || height < own_height) {
    hints.min_width = std::max(1, std::min({kSmallWidth, own_width, area.width}));
    hints.min_height = std::max(1, std::min({kSmallHeight, own_height, area.height}));
  }
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_default_size(window, width, height);
}

void launch_external(const char* uri) {
  // The same rule as open_url's (a mail link loses fields such as attach).
  auto link = openable_link(uri);
  if (!link) {
    std::fprintf(stderr, "cannot open %s: %s\n", uri, link.error_text().c_str());
    return;
  }
  GError* error = nullptr;
  if (!launch_default_for_uri(link->c_str(), &error)) {
    std::fprintf(stderr, "cannot open %s: %s\n", uri, error ? error->message : "unknown error");
    if (error) g_error_free(error);
  }
}

// Without a graphics card the web view composites every frame of the whole
// window in software, so even a small animation (the uncategorized dot's
// pulse) costs a large share of a core. Composited from what changed, a small
// change costs only what it covers. WebKitGTK has this off by default, so it
// is asked for only where compositing is known to run in software; a machine
// with a graphics card keeps WebKit's defaults. Turning acceleration off
// instead is no way out: the page is then painted on the main thread, which
// holds the window after each stored span.
void composite_only_damage(WebKitSettings* settings) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), "UseDamagingInformationForCompositing") == 0)
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
  }
  webkit_feature_list_unref(features);
}

}  // namespace

struct Application::WindowSignals {
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    bool local = is_frontend_uri(uri);
    if (local && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    // The page never leaves its own origin and opens no second window:
    // links elsewhere that the user followed go to the system's browser or
    // mail program, by the one rule for such links.
    webkit_policy_decision_ignore(decision);
    if (!local && uri &&
        (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
         webkit_navigation_action_is_user_gesture(action)))
      launch_external(uri);
    return TRUE;
  }

  // A web process that ends unexpectedly (a crash, a kill, its memory
  // limit) leaves the view blank until the program restarts: say so and
  // load the page again. Within a minute at most five times, so that a page
  // that ends its process at every load does not keep the machine busy.
  static void on_web_process_terminated(WebKitWebView* view,
                                        WebKitWebProcessTerminationReason reason, gpointer) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    constexpr int kRestartsPerMinute = 5;
    static gint64 minute_start = 0;
    static int restarts = 0;
    gint64 now = g_get_monotonic_time();
    if (now - minute_start > 60 * G_USEC_PER_SEC) {
      minute_start = now;
      restarts = 0;
    }
    const char* why =
        reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "it exceeded its memory limit" : "it crashed";
    if (++restarts > kRestartsPerMinute) {
      if (restarts == kRestartsPerMinute + 1)
        std::fprintf(stderr,
                     "The page's web process ended unexpectedly (%s), %d times within a minute; "
                     "the page is not loaded again\n",
                     why, restarts);
      return;
    }
    std::fprintf(stderr, "The page's web process ended unexpectedly (%s); loading the page again\n",
                 why);
    webkit_web_view_load_uri(view, kRootUri);
  }

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* app = static_cast<Application*>(self);
    if (!app->window_handler_) return FALSE;
    return app->window_handler_(*app, app->window_, WindowEvent::kCloseRequested) ? TRUE : FALSE;
  }

  // window.close() from the page is a close request of the window too.
  static void on_view_close(WebKitWebView*, gpointer self) {
    auto* app = static_cast<Application*>(self);
    if (!app->window_handler_ ||
        !app->window_handler_(*app, app->window_, WindowEvent::kCloseRequested))
      app->exit_now(0);
  }

  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    static_cast<Application*>(self)->state_ = event->new_window_state;
    return FALSE;
  }

  static gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer self) {
    static_cast<Application*>(self)->focused_ = event->in != 0;
    return FALSE;
  }

  // The window carries the page's document title ("Home – Tamolu", ...):
  // window lists name it, and the time spent in it is sampled and booked
  // like any other window's. A page without a title leaves the program's
  // name, never an empty title.
  static void on_title(WebKitWebView* view, GParamSpec*, gpointer self) {
    auto* app = static_cast<Application*>(self);
    const char* title = webkit_web_view_get_title(view);
    if (app->window_) gtk_window_set_title(app->window_, title && *title ? title : config::kProductName);
  }

  static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* app = static_cast<Application*>(self);
    app->press_button_ = static_cast<int>(event->button);
    app->press_x_ = static_cast<int>(event->x_root);
    app->press_y_ = static_cast<int>(event->y_root);
    app->press_time_ = event->time;
    return FALSE;
  }
};

Status Application::create_main_window() {
  if (window_) return make_error("a window with the label main already exists");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window) return make_error("failed to create the main window");
  window_ = GTK_WINDOW(window);
  // Named by the page (on_title) once it has loaded.
  gtk_window_set_title(window_, config::kProductName);
  gtk_window_set_decorated(window_, FALSE);
  gtk_window_set_resizable(window_, TRUE);
  gtk_widget_set_name(window, config::kMainWindowLabel);
  fit_to_work_area(window_);
  gtk_window_set_position(window_, GTK_WIN_POS_CENTER);

  auto icon = window_icon_png();
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader) {
    if (gdk_pixbuf_loader_write(loader, icon.data(), icon.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window_, pixbuf);
    }
    g_object_unref(loader);
  }

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, options_.automation);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  if (gl_renders_in_software()) composite_only_damage(settings);
  GtkWidget* view = GTK_WIDGET(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content_,
      "settings", settings, "is-controlled-by-automation", options_.automation ? TRUE : FALSE,
      nullptr));
  g_object_unref(settings);
  if (!view) return make_error("failed to create the web view");
  view_ = WEBKIT_WEB_VIEW(view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(WindowSignals::on_decide_policy), this);
  g_signal_connect(view, "close", G_CALLBACK(WindowSignals::on_view_close), this);
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(WindowSignals::on_web_process_terminated), nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(WindowSignals::on_press), this);
  g_signal_connect(view, "notify::title", G_CALLBACK(WindowSignals::on_title), this);
  g_signal_connect(window, "delete-event", G_CALLBACK(WindowSignals::on_delete), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(WindowSignals::on_state), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(WindowSignals::on_focus), this);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(WindowSignals::on_focus), this);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(view_, kRootUri);
  gtk_widget_show_all(window);
  show_and_focus();
  return {};
}

void Application::show_and_focus() {
  if (!window_) return;
  gtk_widget_show(GTK_WIDGET(window_));
  if (is_minimized()) gtk_window_deiconify(window_);
  // A real server timestamp gets past focus-stealing prevention where the
  // current time would not.
  guint32 time = gtk_get_current_event_time();
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (time == GDK_CURRENT_TIME && gdk && GDK_IS_X11_WINDOW(gdk)) time = gdk_x11_get_server_time(gdk);
  gtk_window_present_with_time(window_, time);
  if (view_) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void Application::hide_window() {
  if (window_) gtk_widget_hide(GTK_WIDGET(window_));
}

void Application::minimize_window() {
  if (window_) gtk_window_iconify(window_);
}

void Application::toggle_maximize() {
  if (!window_) return;
  if (is_maximized())
    gtk_window_unmaximize(window_);
  else
    gtk_window_maximize(window_);
}

void Application::start_dragging() {
  if (!window_ || press_button_ == 0) return;
  gtk_window_begin_move_drag(window_, press_button_, press_x_, press_y_, press_time_);
}

bool Application::is_visible() const { return window_ && gtk_widget_get_visible(GTK_WIDGET(window_)); }

void Application::show_main_window() {
  on_main(main_thread_, [this] { show_and_focus(); });
}

}  // namespace tamolu::shell
