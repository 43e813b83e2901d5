#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <thread>

#include "app/app.h"
#include "app/run_guarded.h"
#include "main/program.h"

namespace tamolu::program {

namespace {

App* hooked_app = nullptr;

[[noreturn]] void on_terminate() {
  std::string text = describe_panic(std::current_exception(), std::source_location::current());
  if (App* app = hooked_app) {
    // The failing thread may still hold the connection (nothing unwound
    // before std::terminate), so the record is written from another thread
    // and given a short time only.
    auto done = std::async(std::launch::async, [app, text] { record_panic(*app, text); });
    if (done.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
      std::fprintf(stderr, "%s\n", text.c_str());
      std::fflush(stderr);
      std::abort();  // skips the pending future's join
    }
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  std::fflush(stderr);
  std::abort();
}

}  // namespace

void install_panic_hook(App& app) {
  hooked_app = &app;
  app.panic_hook_installed.store(true);
  std::set_terminate(on_terminate);
}

}  // namespace tamolu::program
