// Bodies not built yet answer this error. Each section goes away as its
// commands are written.
#include "commands/commands.h"
#include "commands/router.h"

namespace tamolu::commands {

static Result<Json> unbuilt(const char* name) {
  return make_error(std::string("command ") + name + " is not available yet");
}

// --- select commands ---
Result<Json> select_keywords(App&, const Args&) { return unbuilt("select_keywords"); }
Result<Json> select_categories(App&, const Args&) { return unbuilt("select_categories"); }
Result<Json> select_category_by_id(App&, const Args&) { return unbuilt("select_category_by_id"); }
Result<Json> select_keyword_by_id(App&, const Args&) { return unbuilt("select_keyword_by_id"); }
Result<Json> select_category_keywords(App&, const Args&) { return unbuilt("select_category_keywords"); }
Result<Json> select_keyword_categories(App&, const Args&) { return unbuilt("select_keyword_categories"); }
Result<Json> select_category_reports(App&, const Args&) { return unbuilt("select_category_reports"); }
Result<Json> select_keyword_reports(App&, const Args&) { return unbuilt("select_keyword_reports"); }
Result<Json> select_daily_category_reports(App&, const Args&) { return unbuilt("select_daily_category_reports"); }
Result<Json> select_daily_keyword_reports(App&, const Args&) { return unbuilt("select_daily_keyword_reports"); }
Result<Json> select_daily_productivity_reports(App&, const Args&) { return unbuilt("select_daily_productivity_reports"); }
Result<Json> select_timeline_triggers(App&, const Args&) { return unbuilt("select_timeline_triggers"); }
Result<Json> select_triggers_with_pagination(App&, const Args&) { return unbuilt("select_triggers_with_pagination"); }
Result<Json> select_uncategorized_triggers_with_pagination(App&, const Args&) { return unbuilt("select_uncategorized_triggers_with_pagination"); }
Result<Json> select_keyword_triggers_with_pagination(App&, const Args&) { return unbuilt("select_keyword_triggers_with_pagination"); }
Result<Json> select_category_triggers_with_pagination(App&, const Args&) { return unbuilt("select_category_triggers_with_pagination"); }
Result<Json> select_all_uncategorized_triggers_with_pagination(App&, const Args&) { return unbuilt("select_all_uncategorized_triggers_with_pagination"); }
Result<Json> select_all_uncategorized_triggers_with_limit(App&, const Args&) { return unbuilt("select_all_uncategorized_triggers_with_limit"); }
// --- end of select commands ---

// --- edit commands ---
Result<Json> insert_category(App&, const Args&) { return unbuilt("insert_category"); }
Result<Json> insert_category_keyword(App&, const Args&) { return unbuilt("insert_category_keyword"); }
Result<Json> insert_category_keyword_by_id(App&, const Args&) { return unbuilt("insert_category_keyword_by_id"); }
Result<Json> update_categories(App&, const Args&) { return unbuilt("update_categories"); }
Result<Json> update_keywords(App&, const Args&) { return unbuilt("update_keywords"); }
Result<Json> disable_keyword(App&, const Args&) { return unbuilt("disable_keyword"); }
Result<Json> delete_category(App&, const Args&) { return unbuilt("delete_category"); }
Result<Json> delete_category_keyword(App&, const Args&) { return unbuilt("delete_category_keyword"); }
Result<Json> delete_all_data(App&, const Args&) { return unbuilt("delete_all_data"); }
Result<Json> delete_all_trigger_keywords_by_keyword_id(App&, const Args&) { return unbuilt("delete_all_trigger_keywords_by_keyword_id"); }
Result<Json> delete_all_uncategorized_triggers(App&, const Args&) { return unbuilt("delete_all_uncategorized_triggers"); }
Result<Json> export_database(App&, const Args&) { return unbuilt("export_database"); }
Result<Json> import_database(App&, const Args&) { return unbuilt("import_database"); }
Result<Json> export_panics(App&, const Args&) { return unbuilt("export_panics"); }
Result<Json> set_is_data_collection_enabled(App&, const Args&) { return unbuilt("set_is_data_collection_enabled"); }
Result<Json> open_url(App&, const Args&) { return unbuilt("open_url"); }
Result<Json> check_accessibility_permission(App&, const Args&) { return unbuilt("check_accessibility_permission"); }
Result<Json> request_accessibility_permission(App&, const Args&) { return unbuilt("request_accessibility_permission"); }
// --- end of edit commands ---

// --- router ---
bool dispatch_command(App&, const std::string&, Json, Reply) { return false; }
std::string not_found_text(const std::string& name) { return "Command " + name + " not found"; }
Result<Json> run_command(App&, const std::string& name, const Json&) { return make_error(not_found_text(name)); }
// --- end of router ---

}  // namespace tamolu::commands
