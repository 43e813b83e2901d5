// How long the foreground sampler holds a sample of a browser window: the
// time from the start of its pass (the record's steady clock) to the sample
// coming out of the tracker channel, while it reads the address over the
// accessibility bus. On a private desktop (Xvfb, a session bus, its
// accessibility bus), with the test fixture's browser-shaped window
// (build/fixtures/fake-firefox) in three shapes:
//
//   plain    a window of a few widgets (for reference)
//   frozen   the same, its process stopped with SIGSTOP (a hung browser)
//   many     a window of WIDGETS labels (default 50,000) before its tool bars
//
// The bench turns the desktop to the browser window and to a plain X window
// in turn, ROUNDS times (default 10), waiting each time for the sample of
// the window turned to, and reports per shape the longest and the median
// hold of the browser's samples, how many carried the address, and at which
// round it was first read.
//
//   sampler_hold_bench [ROUNDS] [WIDGETS]
//
// Not run by CI; run it from the build folder's parent or anywhere, it finds
// the fixture beside itself (../fixtures).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "fixtures/x_desktop.h"
#include "platforms/sensors.h"
#include "support/accessible_desktop.h"

using namespace tamolu;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string fixture_path() {
  auto self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / "fixtures" / "fake-firefox").string();
}

struct Figures {
  std::vector<double> holds_ms;
  int with_address = 0;
  int first_address_round = 0;  // 0: never
  int missing = 0;              // rounds whose sample did not come
};

// The first sample titled `title` within `timeout`, and when it came.
std::optional<std::pair<WindowRecord, Clock::time_point>> sample_of(App& app, const std::string& title,
                                                                   Clock::duration timeout) {
  auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    auto message = app.tracker_channel.receive_for(200ms);
    auto at = Clock::now();
    if (!message) continue;
    if (auto* sample = std::get_if<WindowRecord>(&*message); sample && sample->title == title)
      return std::pair(*sample, at);
  }
  return std::nullopt;
}

Figures run_shape(testing::AccessibleDesktop& session, const std::string& title,
                  const std::vector<std::string>& options, bool freeze, int rounds) {
  Figures figures;
  std::vector<std::string> argv{fixture_path(), title, "https://example.test/page", "1"};
  argv.insert(argv.end(), options.begin(), options.end());
  testing::Child browser(argv, session.program_env(), 1);
  auto line = browser.first_line(120s);
  if (!line) {
    std::fprintf(stderr, "the fixture window did not start\n");
    return figures;
  }
  auto browser_window = static_cast<xcb_window_t>(std::stoul(*line));

  testing::XDesktop desktop(session.display());
  xcb_window_t plain = desktop.create(0, 0, 100, 100);

  char folder[] = "/tmp/sampler-hold-XXXXXX";
  if (!mkdtemp(folder)) return figures;
  App app(folder);
  platform::SamplerOptions sampler_options;
  sampler_options.display = session.display();
  sampler_options.period = 100ms;  // a quicker pass; the hold does not depend on it
  std::jthread sampler([&](std::stop_token stop) {
    platform::poll_foreground_window(app, sampler_options, stop);
  });
  if (freeze) kill(browser.pid(), SIGSTOP);
  for (int round = 1; round <= rounds; ++round) {
    const std::string plain_title = "Plain Window " + std::to_string(round);
    desktop.set_title(plain, plain_title);
    desktop.activate(plain);
    (void)sample_of(app, plain_title, 30s);
    desktop.activate(browser_window);
    auto sample = sample_of(app, title, 30s);
    if (!sample) {
      ++figures.missing;
      continue;
    }
    figures.holds_ms.push_back(ms(sample->second - sample->first.steady));
    if (sample->first.url) {
      ++figures.with_address;
      if (!figures.first_address_round) figures.first_address_round = round;
    }
  }
  sampler.request_stop();
  sampler.join();
  if (freeze) kill(browser.pid(), SIGCONT);
  std::filesystem::remove_all(folder);
  return figures;
}

void report(const char* shape, Figures f) {
  std::sort(f.holds_ms.begin(), f.holds_ms.end());
  double longest = f.holds_ms.empty() ? 0 : f.holds_ms.back();
  double median = f.holds_ms.empty() ? 0 : f.holds_ms[f.holds_ms.size() / 2];
  std::printf("%-7s samples %2zu  longest hold %8.1f ms  median %8.1f ms  with address %2d", shape,
              f.holds_ms.size(), longest, median, f.with_address);
  if (f.first_address_round)
    std::printf("  (first at round %d)", f.first_address_round);
  if (f.missing) std::printf("  missing %d", f.missing);
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
  const int widgets = argc > 2 ? std::atoi(argv[2]) : 50000;
  if (access(fixture_path().c_str(), X_OK) != 0) {
    std::fprintf(stderr, "no fixture at %s (build the target address_bar_window)\n", fixture_path().c_str());
    return 1;
  }
  auto session = testing::AccessibleDesktop::start();
  if (!session) {
    std::fprintf(stderr, "Xvfb or dbus-daemon did not start\n");
    return 1;
  }
  // Start the accessibility bus before the first measure.
  (void)testing::accessibility_enabled(session->bus_address());
  report("plain", run_shape(*session, "Plain Browser", {}, false, rounds));
  report("frozen", run_shape(*session, "Frozen Browser", {}, true, rounds));
  report("many", run_shape(*session, "Large Browser", {"--widgets=" + std::to_string(widgets)}, false,
                           rounds));
  return 0;
}
