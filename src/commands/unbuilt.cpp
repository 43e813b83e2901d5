// Bodies not built yet answer this error. Each section goes away as its
// commands are written.
#include "commands/commands.h"
#include "commands/router.h"

namespace tamolu::commands {

static Result<Json> unbuilt(const char* name) {
  return make_error(std::string("command ") + name + " is not available yet");
}

// --- rematch commands ---
Result<Json> match_past_triggers(App&, const Args&) { return unbuilt("match_past_triggers"); }
// --- end of rematch commands ---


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


}  // namespace tamolu::commands
