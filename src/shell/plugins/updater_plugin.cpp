// "plugin:updater|..." over the updater core: check answers an update
// record with a handle; download, install and download_and_install act on
// that handle. The package is checked before it is kept, and only a checked
// package is ever installed.
#include <mutex>

#include "shell/application.h"
#include "shell/plugins.h"
#include "shell/plugins/args.h"
#include "shell/plugins/background.h"
#include "shell/plugins/resources.h"
#include "shell/plugins/updater.h"

namespace tamolu::shell::plugins {

namespace {

struct UpdateHandle : Resource {
  explicit UpdateHandle(Release r) : release(std::move(r)) {}
  const Release release;
  std::mutex mutex;  // over package
  std::shared_ptr<const PackageFile> package;  // downloaded and verified
};

Result<std::shared_ptr<UpdateHandle>> update_of(const Json& args, const std::string& command) {
  TRY_ASSIGN(int64_t rid, rid_arg(args, command));
  auto handle = resources().get<UpdateHandle>(rid);
  if (!handle) return make_error("no update is known under the handle " + std::to_string(rid));
  return handle;
}

Status download_into(UpdateHandle& handle, const UpdaterOptions& options) {
  TRY_ASSIGN(auto package, download_update(options, handle.release));
  std::lock_guard<std::mutex> lock(handle.mutex);
  handle.package = std::move(package);
  return {};
}

Status install_from(UpdateHandle& handle, const UpdaterOptions& options) {
  std::shared_ptr<const PackageFile> package;
  {
    std::lock_guard<std::mutex> lock(handle.mutex);
    package = handle.package;
  }
  if (!package) return make_error("the update has not been downloaded");
  TRY_ASSIGN(auto program, update_program_path(options));
  return install_update(program, *package);
}

using Body = std::function<Result<Json>(const Json& args, const UpdaterOptions& options)>;

void register_background(const std::string& command, Body body) {
  register_plugin_command("plugin:updater|" + command,
                          [body = std::move(body)](Application& shell, const Json& args,
                                                   commands::Reply reply) {
                            UpdaterOptions options;
                            options.download_dir = shell.app().data_dir;
                            answer_in_background(shell.app(), std::move(reply), [body, args, options] {
                              return body(args, options);
                            });
                          });
}

}  // namespace

Result<Json> check_command(const UpdaterOptions& options) {
  if (!updates_set_up(options)) return Json{{"setUp", false}};
  TRY_ASSIGN(std::optional<Release> release, check_for_update(options));
  if (!release) return Json(nullptr);
  int64_t rid = resources().add(std::make_shared<UpdateHandle>(*release));
  return update_record(rid, options.current_version, *release);
}

void install_updater_plugin() {
  register_background("check", [](const Json&, const UpdaterOptions& options) -> Result<Json> {
    return check_command(options);
  });
  register_background("download", [](const Json& args, const UpdaterOptions& options) -> Result<Json> {
    TRY_ASSIGN(auto handle, update_of(args, "download"));
    TRY(download_into(*handle, options));
    return Json(nullptr);
  });
  register_background("install", [](const Json& args, const UpdaterOptions& options) -> Result<Json> {
    TRY_ASSIGN(auto handle, update_of(args, "install"));
    TRY(install_from(*handle, options));
    return Json(nullptr);
  });
  register_background("download_and_install",
                      [](const Json& args, const UpdaterOptions& options) -> Result<Json> {
                        TRY_ASSIGN(auto handle, update_of(args, "download_and_install"));
                        TRY(download_into(*handle, options));
                        TRY(install_from(*handle, options));
                        return Json(nullptr);
                      });
}

}  // namespace tamolu::shell::plugins
