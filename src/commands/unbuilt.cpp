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
// --- end of edit commands ---

// --- router ---
bool dispatch_command(App&, const std::string&, Json, Reply) { return false; }
std::string not_found_text(const std::string& name) { return "Command " + name + " not found"; }
Result<Json> run_command(App&, const std::string& name, const Json&) { return make_error(not_found_text(name)); }
// --- end of router ---

}  // namespace tamolu::commands
