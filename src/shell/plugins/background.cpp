#include "shell/plugins/background.h"

#include <system_error>
#include <thread>

#include "app/app.h"
#include "app/run_guarded.h"

namespace tamolu::shell::plugins {

void answer_in_background(App& app, commands::Reply reply,
                          std::function<Result<commands::Json>()> body) {
  auto shared_reply = std::make_shared<commands::Reply>(std::move(reply));
  try {
    std::thread([&app, shared_reply, body = std::move(body)] {
      bool finished = run_guarded(app, [&] { (*shared_reply)(body()); });
      if (!finished) (*shared_reply)(make_error("the command failed unexpectedly"));
    }).detach();
  } catch (const std::system_error& e) {
    (*shared_reply)(make_error(std::string("failed to spawn thread: ") + e.what()));
  }
}

}  // namespace tamolu::shell::plugins
