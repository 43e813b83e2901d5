#include "shell/plugins/opener.h"

#include "commands/commands.h"
#include "shell/application.h"
#include "shell/plugins.h"
#include "shell/plugins/args.h"
#include "shell/plugins/background.h"
#include "shell/plugins/install.h"

namespace tamolu::shell::plugins {

Result<Json> open_link(App& app, const Json& args) {
  TRY_ASSIGN(std::string path, string_arg(args, "open", "path"));
  Json forwarded{{"url", path}};
  return commands::open_url(app, commands::Args("open_url", forwarded));
}

void install_opener_plugin() {
  // The launcher may take a moment; the main thread does not wait for it.
  register_plugin_command("plugin:shell|open", [](Application& shell, const Json& args,
                                                  commands::Reply reply) {
    App& app = shell.app();
    answer_in_background(app, std::move(reply), [&app, args] { return open_link(app, args); });
  });
}

}  // namespace tamolu::shell::plugins
