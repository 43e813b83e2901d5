#include "shell/application.h"

#include <libsoup/soup.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <future>

#include "app/run_guarded.h"
#include "base/config.h"
#include "base/json_depth.h"
#include "shell/access.h"
#include "shell/assets.h"
#include "shell/bridge_script.h"
#include "shell/plugins.h"
#include "shell/plugins/dialog.h"

// Last: Xlib defines macros (Status, None, Bool) that clash with our names.
#include <gdk/gdkx.h>
#undef Status
#undef None
#undef Bool

namespace tamolu::shell {

using commands::Json;

namespace {

constexpr const char* kScheme = "tamolu";
constexpr const char* kRootUri = "tamolu://localhost/";
constexpr int kMinWidth = 1400;  // physical pixels
constexpr int kMinHeight = 968;

// Runs `fn` on the main thread: at once when called there, otherwise queued
// to the default main context (never run on the calling thread, even before
// the event loop owns the context).
void on_main(std::thread::id main_thread, std::function<void()> fn) {
  if (std::this_thread::get_id() == main_thread) {
    fn();
    return;
  }
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(fn)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

std::string dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

const std::string& policy() {
  static const std::string csp =
      content_security_policy(embedded_frontend(), config::kAnalyticsHost);
  return csp;
}

void fail_request(WebKitURISchemeRequest* request, const std::string& text) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, text.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Every request is answered from the embedded table; see resolve_request.
void serve_request(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const AssetEntry* entry = resolve_request(embedded_frontend().assets, path ? path : "");
  if (!entry) {
    fail_request(request, "the embedded front end has no index.html");
    return;
  }
  auto body = decode_brotli(entry->data, entry->size);
  if (!body) {
    fail_request(request, body.error_text());
    return;
  }
  auto* text = new std::string(std::move(body).value());
  GBytes* bytes = g_bytes_new_with_free_func(text->data(), text->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); },
                                             text);
  gsize size = g_bytes_get_size(bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  std::string type(entry->content_type);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  if (type == "text/html")
    soup_message_headers_append(headers, "Content-Security-Policy", policy().c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// One call from the page, answered exactly once. Dropping it unanswered
// (a body that lost its reply) rejects the call instead of leaving the
// page's promise pending for ever.
class PendingCall {
 public:
  PendingCall(std::thread::id main_thread, JSCContext* context, WebKitScriptMessageReply* reply)
      : main_thread_(main_thread),
        context_(JSC_CONTEXT(g_object_ref(context))),
        reply_(webkit_script_message_reply_ref(reply)) {}
  ~PendingCall() {
    if (!answered_.exchange(true))
      send(Json{{"err", "the command ended without an answer"}});
    else
      release();
  }

  void answer(const Result<Json>& result) {
    if (answered_.exchange(true)) return;
    send(result ? Json{{"ok", result.value()}} : Json{{"err", result.error_text()}});
  }

 private:
  void send(Json message) {
    JSCContext* context = context_;
    WebKitScriptMessageReply* reply = reply_;
    context_ = nullptr;
    reply_ = nullptr;
    on_main(main_thread_, [context, reply, text = dump(message)] {
      JSCValue* value = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }
  void release() {
    if (!reply_) return;
    JSCContext* context = context_;
    WebKitScriptMessageReply* reply = reply_;
    on_main(main_thread_, [context, reply] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

  std::thread::id main_thread_;
  JSCContext* context_;
  WebKitScriptMessageReply* reply_;
  std::atomic<bool> answered_{false};
};

commands::Reply reply_for(std::shared_ptr<PendingCall> call) {
  return [call = std::move(call)](Result<Json> result) { call->answer(result); };
}

void launch_external(const char* uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
    std::fprintf(stderr, "cannot open %s: %s\n", uri, error ? error->message : "unknown error");
    if (error) g_error_free(error);
  }
}

}  // namespace

bool is_frontend_uri(const char* uri) {
  if (!uri) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  bool ok = scheme && g_ascii_strcasecmp(scheme, kScheme) == 0 && host &&
            g_ascii_strcasecmp(host, "localhost") == 0 && g_uri_get_port(parsed) == -1 &&
            g_uri_get_userinfo(parsed) == nullptr;
  g_uri_unref(parsed);
  return ok;
}

bool is_external_link(const char* uri) {
  if (!uri) return false;
  char* scheme = g_uri_parse_scheme(uri);
  if (!scheme) return false;
  bool ok = g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0 ||
            g_ascii_strcasecmp(scheme, "mailto") == 0;
  g_free(scheme);
  return ok;
}

// --- the builder ---

Builder& Builder::plugin(Plugin plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}
Builder& Builder::invoke_handler(CommandHandler handler) {
  command_handler_ = std::move(handler);
  return *this;
}
Builder& Builder::manage(App& app) {
  app_ = &app;
  return *this;
}
Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}
Builder& Builder::on_window_event(WindowEventHandler handler) {
  window_handler_ = std::move(handler);
  return *this;
}

struct Application::Signals {
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<Application*>(self)->handle_message(value, reply);
    return TRUE;
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, config::kProductName);
    webkit_application_info_set_version(info, 0, 17, 26);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
  }

  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self) {
    return static_cast<Application*>(self)->view_;
  }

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
    // links elsewhere go to the system's browser or mail program.
    webkit_policy_decision_ignore(decision);
    if (!local && is_external_link(uri) &&
        (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
         webkit_navigation_action_is_user_gesture(action)))
      launch_external(uri);
    return TRUE;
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

  static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* app = static_cast<Application*>(self);
    app->press_button_ = static_cast<int>(event->button);
    app->press_x_ = static_cast<int>(event->x_root);
    app->press_y_ = static_cast<int>(event->y_root);
    app->press_time_ = event->time;
    return FALSE;
  }
};

Result<std::unique_ptr<Application>> Builder::build(const ShellOptions& options) {
  if (!app_) return make_error("the shell has no application state to manage");
  std::unique_ptr<Application> shell(new Application());
  shell->app_ = app_;
  shell->options_ = options;
  shell->command_handler_ = std::move(command_handler_);
  shell->setup_ = std::move(setup_);
  shell->window_handler_ = std::move(window_handler_);
  shell->main_thread_ = std::this_thread::get_id();

  install_core_commands();
  for (auto& plugin : plugins_) {
    shell->plugin_names_.push_back(plugin.name);
    if (plugin.install) plugin.install();
  }

  WebKitWebContext* context = webkit_web_context_get_default();
  shell->context_ = context;
  webkit_web_context_register_uri_scheme(context, kScheme, serve_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started",
                     G_CALLBACK(Application::Signals::on_automation_started), shell.get());
  }

  shell->content_ = webkit_user_content_manager_new();
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          shell->content_, kMessageHandlerName, nullptr))
    return make_error("failed to register the command bridge");
  g_signal_connect(shell->content_,
                   (std::string("script-message-with-reply-received::") + kMessageHandlerName).c_str(),
                   G_CALLBACK(Application::Signals::on_message), shell.get());
  WebKitUserScript* script = webkit_user_script_new(
      kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(shell->content_, script);
  webkit_user_script_unref(script);

  auto tray = Tray::create(config::kTrayIconId);
  if (!tray) return tray.error();
  shell->tray_ = std::move(tray).value();
  return shell;
}

// --- the application ---

Application::~Application() {
  if (content_) g_object_unref(content_);
}

void Application::run(RunEventHandler handler) {
  run_handler_ = std::move(handler);
  // Ahead of everything else the loop has to deliver (a WebDriver session
  // asking for the main view, a queued instance signal): those find the
  // window and the database in place.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<Application*>(data);
        Status status;
        try {
          if (self->setup_) status = self->setup_(*self);
        } catch (const std::exception& e) {
          status = make_error(e.what());
        }
        if (!status) {
          // A start that cannot set up is a plain failure with its reason,
          // not a crash: no core dump, exit status 1.
          std::fprintf(stderr, "Failed to setup app: %s\n", status.error_text().c_str());
          self->exit_now(1);
        }
        if (self->run_handler_) self->run_handler_(*self, Ready{});
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  gtk_main();
  exit_now(0);
}

Status Application::create_main_window() {
  if (window_) return make_error("a window with the label main already exists");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window) return make_error("failed to create the main window");
  window_ = GTK_WINDOW(window);
  gtk_window_set_title(window_, "");
  gtk_window_set_decorated(window_, FALSE);
  gtk_window_set_resizable(window_, TRUE);
  gtk_widget_set_name(window, config::kMainWindowLabel);
  int scale = std::max(1, gtk_widget_get_scale_factor(window));
  GdkGeometry hints{};
  hints.min_width = kMinWidth / scale;
  hints.min_height = kMinHeight / scale;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_default_size(window_, hints.min_width, hints.min_height);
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
  GtkWidget* view = GTK_WIDGET(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content_,
      "settings", settings, "is-controlled-by-automation", options_.automation ? TRUE : FALSE,
      nullptr));
  g_object_unref(settings);
  if (!view) return make_error("failed to create the web view");
  view_ = WEBKIT_WEB_VIEW(view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(Signals::on_decide_policy), this);
  g_signal_connect(view, "close", G_CALLBACK(Signals::on_view_close), this);
  g_signal_connect(view, "button-press-event", G_CALLBACK(Signals::on_press), this);
  g_signal_connect(window, "delete-event", G_CALLBACK(Signals::on_delete), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(Signals::on_state), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(Signals::on_focus), this);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(Signals::on_focus), this);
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

bool Application::request_exit(std::optional<int> code) {
  if (run_handler_ && run_handler_(*this, ExitRequested{code}) == RunAction::kPreventExit)
    return false;
  exit_now(code.value_or(0));
}

void Application::exit_now(int code) {
  if (tray_) tray_->remove();
  std::fflush(stdout);
  std::fflush(stderr);
  // The other threads are not asked to stop: they end with the process,
  // and the database needs nothing at this point.
  ::_exit(code);
}

bool Application::page_is_local() const {
  return view_ && is_frontend_uri(webkit_web_view_get_uri(view_));
}

void Application::handle_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  auto call = std::make_shared<PendingCall>(main_thread_, jsc_value_get_context(value), reply);
  auto answer = reply_for(call);
  call.reset();
  if (!jsc_value_is_string(value)) {
    answer(make_error("a call must be one JSON text"));
    return;
  }
  char* raw = jsc_value_to_string(value);
  std::string text = raw ? raw : "";
  g_free(raw);
  if (Status depth = check_json_depth(text); !depth) {
    answer(depth.error());
    return;
  }
  Json message = Json::parse(text, nullptr, false);
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    answer(make_error("a call must name its command"));
    return;
  }
  std::string name = message["cmd"].get<std::string>();
  Json args = message.contains("args") ? message["args"] : Json::object();

  // Only the program's own pages in the main window reach the native side;
  // the message handler belongs to the main view alone, so the window label
  // is "main" whenever the page is local.
  bool local = page_is_local();
  std::exception_ptr error;
  try {
    if (is_plugin_command(name)) {
      if (!plugin_command_allowed(name, config::kMainWindowLabel, local))
        answer(make_error(refusal_text(name)));
      else
        run_plugin_command(*this, name, args, answer);
    } else if (!local) {
      answer(make_error(refusal_text(name)));
    } else if (!command_handler_ || !command_handler_(*app_, name, std::move(args), answer)) {
      answer(make_error(commands::not_found_text(name)));
    }
  } catch (...) {
    error = std::current_exception();
  }
  // A body that fails unexpectedly must not take the event loop down: the
  // call is rejected with the failure, which is recorded like any panic.
  if (error) {
    std::string text = describe_panic(error, std::source_location::current());
    record_panic(*app_, text);
    answer(make_error(text));
  }
}

Status Application::emit(const std::string& event, const nlohmann::ordered_json& payload) {
  // Both texts go into the script as JSON string literals, so nothing in
  // them can end the call early.
  std::string script = "window.__TAMOLU_EVENT__ && window.__TAMOLU_EVENT__(" + dump(Json(event)) +
                       ", " + dump(Json(dump(payload))) + ");";
  on_main(main_thread_, [this, script = std::move(script)] {
    if (view_ && page_is_local())
      webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
  });
  return {};
}

void Application::show_main_window() {
  on_main(main_thread_, [this] { show_and_focus(); });
}

std::optional<std::string> Application::run_file_dialog(GtkFileChooserAction action,
                                                        const std::string& default_name,
                                                        const std::vector<FileFilter>& filters) {
  // The same dialog as the page's "plugin:dialog|save" and "|open".
  plugins::FileDialogRequest request;
  request.kind = action == GTK_FILE_CHOOSER_ACTION_SAVE ? plugins::FileDialogRequest::Kind::kSave
                                                        : plugins::FileDialogRequest::Kind::kOpenFile;
  request.default_path = default_name;
  request.filters = filters;
  return plugins::run_file_dialog(window_, request);
}

std::optional<std::string> Application::pick_save_path(const std::string& default_name,
                                                       const std::vector<FileFilter>& filters) {
  if (on_main_thread()) return run_file_dialog(GTK_FILE_CHOOSER_ACTION_SAVE, default_name, filters);
  std::promise<std::optional<std::string>> done;
  auto answer = done.get_future();
  on_main(main_thread_, [&] {
    done.set_value(run_file_dialog(GTK_FILE_CHOOSER_ACTION_SAVE, default_name, filters));
  });
  return answer.get();
}

std::optional<std::string> Application::pick_open_path(const std::vector<FileFilter>& filters) {
  if (on_main_thread()) return run_file_dialog(GTK_FILE_CHOOSER_ACTION_OPEN, "", filters);
  std::promise<std::optional<std::string>> done;
  auto answer = done.get_future();
  on_main(main_thread_, [&] {
    done.set_value(run_file_dialog(GTK_FILE_CHOOSER_ACTION_OPEN, "", filters));
  });
  return answer.get();
}

Status Application::open_url(const std::string& url) {
  auto launch = [url]() -> Status {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return {};
    std::string text = error ? error->message : "no handler for " + url;
    if (error) g_error_free(error);
    return make_error(text);
  };
  if (on_main_thread()) return launch();
  std::promise<Status> done;
  auto answer = done.get_future();
  on_main(main_thread_, [&] { done.set_value(launch()); });
  return answer.get();
}

}  // namespace tamolu::shell
