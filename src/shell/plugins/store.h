// The settings-store plugin ("plugin:store|..."): the page's handle on a
// JSON store file in the data folder. Every store is the one shared
// instance of SettingsStores, so the page and the native side (the
// data-collection switch, the start-up read) see each other's keys and
// never overwrite each other's saves. A handle (rid) names its store.
#pragma once

#include "base/settings_store.h"
#include "commands/router.h"

namespace tamolu::shell::plugins {

using commands::Json;

// load {path} -> rid; get {rid, key} -> [value, exists];
// set {rid, key, value} -> null; save {rid} -> null; delete {rid, key} -> bool.
Result<Json> store_command(SettingsStores& stores, const std::string& command, const Json& args);

void install_store_plugin();

}  // namespace tamolu::shell::plugins
