// The idle watcher over the X screen-saver extension.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "app/app.h"
#include "app/run_guarded.h"
#include "platforms/idle_rule.h"
#include "platforms/linux/x_client.h"
#include "platforms/sensors.h"

namespace tamolu::platform {

namespace {

void emit_idle_detected(App& app, bool idle) {
  if (!app.shell) return;
  Status sent = app.shell->emit("idleDetected", nlohmann::ordered_json(idle));
  if (!sent) panic("failed to emit idleDetected: " + sent.error_text());
}

void idle_loop(App& app, const IdleOptions& options, std::stop_token stop) {
  std::unique_ptr<x11::XClient> x;
  std::mutex mutex;
  std::condition_variable_any wake;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (wake.wait_for(lock, stop, options.period, [] { return false; }) || stop.stop_requested())
        return;
    }
    // A connection that broke (the server ended or restarted) is dropped and
    // opened again at a later check, as is one that could not be opened.
    if (x && x->broken()) x.reset();
    if (!x) x = x11::XClient::connect(options.display);
    uint64_t previous = app.idle_seconds.load();
    std::optional<uint32_t> idle_ms;
    if (x) idle_ms = x->idle_milliseconds();
    IdleCheck check = idle_ms ? check_idle(previous, whole_idle_seconds(*idle_ms))
                              : check_without_idle_time();
    if (check.emit && !check.idle) {  // input since the last check
      emit_idle_detected(app, false);
      app.idle_seconds.exchange(0);
    } else {
      // Only this thread writes the counter, so `previous` is still its value.
      app.idle_seconds.fetch_add(check.idle_seconds - previous);
      if (check.emit) emit_idle_detected(app, true);
    }
  }
}

}  // namespace

void watch_idle(App& app, const IdleOptions& options, std::stop_token stop) {
  run_guarded(app, [&] { idle_loop(app, options, stop); });
}

void watch_idle(App& app) { watch_idle(app, IdleOptions{}, {}); }

}  // namespace tamolu::platform
