// The bodies of the 37 commands. Each reads its arguments through Args,
// locks the connection for its own database work only, and answers a JSON
// value (null for success without a value) or the error text.
#pragma once

#include "commands/args.h"

namespace tamolu {
struct App;
}

namespace tamolu::commands {

using CommandBody = Result<Json> (*)(App& app, const Args& args);

Result<Json> match_past_triggers(App& app, const Args& args);
Result<Json> select_keywords(App& app, const Args& args);
Result<Json> select_categories(App& app, const Args& args);
Result<Json> select_category_by_id(App& app, const Args& args);
Result<Json> select_keyword_by_id(App& app, const Args& args);
Result<Json> select_category_keywords(App& app, const Args& args);
Result<Json> select_keyword_categories(App& app, const Args& args);
Result<Json> select_category_reports(App& app, const Args& args);
Result<Json> select_keyword_reports(App& app, const Args& args);
Result<Json> select_daily_category_reports(App& app, const Args& args);
Result<Json> select_daily_keyword_reports(App& app, const Args& args);
Result<Json> select_daily_productivity_reports(App& app, const Args& args);
Result<Json> select_timeline_triggers(App& app, const Args& args);
Result<Json> select_triggers_with_pagination(App& app, const Args& args);
Result<Json> select_uncategorized_triggers_with_pagination(App& app, const Args& args);
Result<Json> select_keyword_triggers_with_pagination(App& app, const Args& args);
Result<Json> select_category_triggers_with_pagination(App& app, const Args& args);
Result<Json> select_all_uncategorized_triggers_with_pagination(App& app, const Args& args);
Result<Json> select_all_uncategorized_triggers_with_limit(App& app, const Args& args);
Result<Json> insert_category(App& app, const Args& args);
Result<Json> insert_category_keyword(App& app, const Args& args);
Result<Json> insert_category_keyword_by_id(App& app, const Args& args);
Result<Json> update_categories(App& app, const Args& args);
Result<Json> update_keywords(App& app, const Args& args);
Result<Json> disable_keyword(App& app, const Args& args);
Result<Json> delete_category(App& app, const Args& args);
Result<Json> delete_category_keyword(App& app, const Args& args);
Result<Json> delete_all_data(App& app, const Args& args);
Result<Json> delete_all_trigger_keywords_by_keyword_id(App& app, const Args& args);
Result<Json> delete_all_uncategorized_triggers(App& app, const Args& args);
Result<Json> export_database(App& app, const Args& args);
Result<Json> import_database(App& app, const Args& args);
Result<Json> export_panics(App& app, const Args& args);
Result<Json> set_is_data_collection_enabled(App& app, const Args& args);
Result<Json> open_url(App& app, const Args& args);
Result<Json> check_accessibility_permission(App& app, const Args& args);
Result<Json> request_accessibility_permission(App& app, const Args& args);

}  // namespace tamolu::commands
