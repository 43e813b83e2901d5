#include "commands/router.h"

#include <array>
#include <exception>
#include <source_location>
#include <string_view>
#include <utility>

#include "app/run_guarded.h"
#include "commands/task_pool.h"

namespace tamolu::commands {

namespace {

struct Entry {
  std::string_view name;
  CommandBody body;
};

// Names are compared whole and byte for byte: "Select_keywords" or
// "select_keywords " are not commands.
constexpr std::array<Entry, 37> kCommands{{
    {"match_past_triggers", match_past_triggers},
    {"select_keywords", select_keywords},
    {"select_categories", select_categories},
    {"select_category_by_id", select_category_by_id},
    {"select_keyword_by_id", select_keyword_by_id},
    {"select_category_keywords", select_category_keywords},
    {"select_keyword_categories", select_keyword_categories},
    {"select_category_reports", select_category_reports},
    {"select_keyword_reports", select_keyword_reports},
    {"select_daily_category_reports", select_daily_category_reports},
    {"select_daily_keyword_reports", select_daily_keyword_reports},
    {"select_daily_productivity_reports", select_daily_productivity_reports},
    {"select_timeline_triggers", select_timeline_triggers},
    {"select_triggers_with_pagination", select_triggers_with_pagination},
    {"select_uncategorized_triggers_with_pagination", select_uncategorized_triggers_with_pagination},
    {"select_keyword_triggers_with_pagination", select_keyword_triggers_with_pagination},
    {"select_category_triggers_with_pagination", select_category_triggers_with_pagination},
    {"select_all_uncategorized_triggers_with_pagination",
     select_all_uncategorized_triggers_with_pagination},
    {"select_all_uncategorized_triggers_with_limit", select_all_uncategorized_triggers_with_limit},
    {"insert_category", insert_category},
    {"insert_category_keyword", insert_category_keyword},
    {"insert_category_keyword_by_id", insert_category_keyword_by_id},
    {"update_categories", update_categories},
    {"update_keywords", update_keywords},
    {"disable_keyword", disable_keyword},
    {"delete_category", delete_category},
    {"delete_category_keyword", delete_category_keyword},
    {"delete_all_data", delete_all_data},
    {"delete_all_trigger_keywords_by_keyword_id", delete_all_trigger_keywords_by_keyword_id},
    {"delete_all_uncategorized_triggers", delete_all_uncategorized_triggers},
    {"export_database", export_database},
    {"import_database", import_database},
    {"export_panics", export_panics},
    {"set_is_data_collection_enabled", set_is_data_collection_enabled},
    {"open_url", open_url},
    {"check_accessibility_permission", check_accessibility_permission},
    {"request_accessibility_permission", request_accessibility_permission},
}};

CommandBody find_body(const std::string& name) {
  for (const auto& e : kCommands)
    if (e.name == name) return e.body;
  return nullptr;
}

// The task root of every body. An exception is a programming error: it is
// recorded only after the body's stack has unwound (so the connection lock
// it may have held is free again) and the call is rejected with its text
// rather than left waiting.
Result<Json> run_body(App& app, const std::string& name, CommandBody body, const Json& args,
                      std::source_location root = std::source_location::current()) {
  std::exception_ptr error;
  try {
    const Args reader(name, args);
    return body(app, reader);
  } catch (...) {
    error = std::current_exception();
  }
  std::string description = describe_panic(error, root);
  record_panic(app, description);
  return make_error(std::move(description));
}

}  // namespace

void dispatch_body(App& app, const std::string& name, CommandBody body, Json args, Reply reply) {
  TaskPool::commands().post(
      [&app, name, body, args = std::move(args), reply = std::move(reply)]() mutable {
        Result<Json> answer = run_body(app, name, body, args);
        // The reply is settled here and nowhere else, once. Should the
        // shell's side of it fail, that is recorded too; it is not retried.
        std::exception_ptr error;
        try {
          reply(std::move(answer));
        } catch (...) {
          error = std::current_exception();
        }
        if (error) record_panic(app, describe_panic(error, std::source_location::current()));
      });
}

bool dispatch_command(App& app, const std::string& name, Json args, Reply reply) {
  CommandBody body = find_body(name);
  if (!body) return false;
  dispatch_body(app, name, body, std::move(args), std::move(reply));
  return true;
}

Json rejection_json(const Error& error) {
  Json out = Json::object();
  out["err"] = error.text;
  if (error.kind != ErrorKind::kPlain) out["kind"] = kind_name(error.kind);
  return out;
}

std::string not_found_text(const std::string& name) { return "Command " + name + " not found"; }

Result<Json> run_command(App& app, const std::string& name, const Json& args) {
  CommandBody body = find_body(name);
  if (!body) return make_error(not_found_text(name));
  return run_body(app, name, body, args);
}

}  // namespace tamolu::commands
