#include "shell/plugins/store.h"

#include "shell/application.h"
#include "shell/plugins.h"
#include "shell/plugins/args.h"
#include "shell/plugins/resources.h"

namespace tamolu::shell::plugins {

namespace {

struct StoreHandle : Resource {
  explicit StoreHandle(std::string n) : name(std::move(n)) {}
  std::string name;  // relative to the data folder
};

Result<std::string> store_of(const Json& args, const std::string& command) {
  TRY_ASSIGN(int64_t rid, rid_arg(args, command));
  auto handle = resources().get<StoreHandle>(rid);
  if (!handle) return make_error("no store is open under the handle " + std::to_string(rid));
  return handle->name;
}

}  // namespace

Result<Json> store_command(SettingsStores& stores, const std::string& command, const Json& args) {
  if (command == "load") {
    TRY_ASSIGN(std::string path, string_arg(args, command, "path"));
    // Opens (and loads) the shared instance now, so a bad path is refused
    // here rather than at the first get.
    TRY(stores.with_store(path, [](SettingsStore&) { return Status(); }));
    return Json(resources().add(std::make_shared<StoreHandle>(path)));
  }
  TRY_ASSIGN(std::string name, store_of(args, command));
  Json answer;
  if (command == "get") {
    TRY_ASSIGN(std::string key, string_arg(args, command, "key"));
    TRY(stores.with_store(name, [&](SettingsStore& store) -> Status {
      const Json* value = store.get(key);
      answer = Json::array({value ? *value : Json(nullptr), value != nullptr});
      return {};
    }));
  } else if (command == "set") {
    TRY_ASSIGN(std::string key, string_arg(args, command, "key"));
    const Json* value = member(args, "value");
    if (!value) return invalid_arg(command, "value", "command set missing required key value");
    TRY(stores.with_store(name, [&](SettingsStore& store) -> Status {
      store.set(key, *value);
      return {};
    }));
    answer = nullptr;
  } else if (command == "save") {
    TRY(stores.with_store(name, [](SettingsStore& store) { return store.save(); }));
    answer = nullptr;
  } else if (command == "delete") {
    TRY_ASSIGN(std::string key, string_arg(args, command, "key"));
    TRY(stores.with_store(name, [&](SettingsStore& store) -> Status {
      answer = store.remove(key);
      return {};
    }));
  } else {
    return make_error(unavailable_text("plugin:store|" + command));
  }
  return answer;
}

void install_store_plugin() {
  for (const char* command : {"load", "get", "set", "save", "delete"}) {
    std::string name = command;
    register_plugin_command("plugin:store|" + name,
                            [name](Application& shell, const Json& args, commands::Reply reply) {
                              reply(store_command(shell.app().stores, name, args));
                            });
  }
}

}  // namespace tamolu::shell::plugins
