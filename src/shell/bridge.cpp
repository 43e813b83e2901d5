// The bridge between the page and the native side: calls come in as script
// messages, go through the access check to a plugin or the command router,
// and are answered exactly once; events go out as scripts. Messages arrive
// on the main thread; emit and the answers may come from any thread.
#include <atomic>
#include <exception>
#include <memory>
#include <source_location>

#include "app/run_guarded.h"
#include "base/config.h"
#include "base/json_depth.h"
#include "base/json_text.h"
#include "shell/access.h"
#include "shell/application.h"
#include "shell/bridge_script.h"
#include "shell/main_thread.h"
#include "shell/plugins.h"
#include "shell/scheme.h"

namespace tamolu::shell {

using commands::Json;

namespace {

std::string dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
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
      send(dump(commands::rejection_json(make_error("the command ended without an answer"))));
    else
      release();
  }

  void answer(const Result<Json>& result) {
    if (answered_.exchange(true)) return;
    // {"ok": value} is written around the value's own text: a year's
    // timeline is megabytes, and wrapping it in a new object would copy it
    // whole first.
    send(result ? json_text(result.value(), "{\"ok\":", "}")
                : dump(commands::rejection_json(result.error())));
  }

 private:
  void send(std::string text) {
    JSCContext* context = context_;
    WebKitScriptMessageReply* reply = reply_;
    context_ = nullptr;
    reply_ = nullptr;
    on_main(main_thread_, [context, reply, text = std::move(text)] {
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

}  // namespace

gboolean Application::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                        WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<Application*>(self)->handle_message(value, reply);
  return TRUE;
}

Status Application::install_bridge() {
  content_ = webkit_user_content_manager_new();
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          content_, kMessageHandlerName, nullptr))
    return make_error("failed to register the command bridge");
  g_signal_connect(content_,
                   (std::string("script-message-with-reply-received::") + kMessageHandlerName).c_str(),
                   G_CALLBACK(on_script_message), this);
  WebKitUserScript* script = webkit_user_script_new(
      kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
  return {};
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

}  // namespace tamolu::shell
