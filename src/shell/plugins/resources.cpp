#include "shell/plugins/resources.h"

#include "shell/application.h"
#include "shell/plugins.h"
#include "shell/plugins/args.h"
#include "shell/plugins/install.h"

namespace tamolu::shell::plugins {

int64_t ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard<std::mutex> lock(mutex_);
  int64_t rid = next_++;
  entries_.emplace(rid, std::move(resource));
  return rid;
}

bool ResourceTable::close(int64_t rid) {
  std::shared_ptr<Resource> dropped;  // destroyed outside the lock
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(rid);
  if (it == entries_.end()) return false;
  dropped = std::move(it->second);
  entries_.erase(it);
  return true;
}

ResourceTable& resources() {
  static ResourceTable table;
  return table;
}

void install_resource_commands() {
  register_plugin_command("plugin:resources|close", [](Application&, const Json& args,
                                                       commands::Reply reply) {
    auto rid = rid_arg(args, "close");
    if (!rid) return reply(rid.error());
    if (!resources().close(*rid)) return reply(make_error("resource id " + std::to_string(*rid) + " is invalid"));
    reply(Json(nullptr));
  });
}

}  // namespace tamolu::shell::plugins
