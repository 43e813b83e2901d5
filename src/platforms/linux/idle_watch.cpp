// The idle watcher over the X screen-saver extension.
#include <condition_variable>
#include <mutex>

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
  auto x = x11::XClient::connect(options.display);
  if (!x) return;
  std::mutex mutex;
  std::condition_variable_any wake;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (wake.wait_for(lock, stop, options.period, [] { return false; }) || stop.stop_requested())
        return;
    }
    uint64_t previous = app.idle_seconds.load();
    auto idle_ms = x->idle_milliseconds();
    if (!idle_ms) return;  // no idle time to be had: the watcher ends
    IdleCheck check = check_idle(previous, whole_idle_seconds(*idle_ms));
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
