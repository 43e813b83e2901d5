// What the tracker stores while another program holds the database's write
// lock, and how long the page's calls wait meanwhile.
//
// The real tracker thread runs over a fresh database file; a "sampler"
// sends a new window every SWITCH seconds; another connection to the same
// file (standing in for another program) holds the write lock for HOLD
// seconds in the middle of the run; a "page" takes the connection lock
// every 100 ms for a small read, as a command does, and records how long it
// had to wait. Reported: spans sent and stored, and the page's longest
// wait.
//
//   tracker_held_up_bench [HOLD_S] [SWITCH_S]   (default 30 3)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench_app.h"
#include "db/sqlite.h"
#include "tracker/tracker.h"

using namespace tamolu;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

WindowRecord sample(int n) {
  WindowRecord r;
  r.title = "window " + std::to_string(n);
  r.executable_name = "/usr/bin/editor";
  r.date_from = r.date_to = db::now();
  r.steady = Clock::now();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const double hold_s = argc > 1 ? std::atof(argv[1]) : 30;
  const double switch_s = argc > 2 ? std::atof(argv[2]) : 3;
  auto seconds = [](double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
  };

  bench::BenchApp b;
  if (!b.setup) {
    std::fprintf(stderr, "setup failed: %s\n", b.setup.error_text().c_str());
    return 1;
  }
  App& app = *b.app;
  std::string file = b.app->state->connection.lock()->file_name();

  std::atomic<bool> done{false};
  std::thread tracker([&] {
    tracker::TrackerState state = tracker::start_state(db::now());
    while (!done.load()) tracker::run_tracker_turn(app, state);
  });

  Clock::duration longest{0};
  std::thread page([&] {
    while (!done.load()) {
      auto asked = Clock::now();
      {
        auto conn = app.state->connection.lock();
        longest = std::max(longest, Clock::now() - asked);
        (void)db::query_row(*conn, "SELECT count(*) FROM triggers",
                            [](db::Statement& s) { return s.get_int64(0); });
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });

  // Before, during and after the hold: a few switches each side of it.
  const int before = 2, during = static_cast<int>(hold_s / switch_s), after = 3;
  const int total = before + during + after;
  auto other = db::Connection::open(file);
  if (!other) return 1;
  auto start = Clock::now();
  for (int n = 0; n < total; ++n) {
    std::this_thread::sleep_until(start + seconds(switch_s * n));
    if (n == before) (void)other->exec_batch("BEGIN IMMEDIATE");
    if (n == before + during) (void)other->exec_batch("ROLLBACK");
    app.tracker_channel.send(sample(n));
  }
  // Spans that wait are offered again within a second or two.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  done = true;
  app.tracker_channel.send(sample(total));  // wakes the tracker to see `done`
  tracker.join();
  page.join();

  auto stored = db::query_row(*app.state->connection.lock(), "SELECT count(*) FROM triggers",
                              [](db::Statement& s) { return s.get_int64(0); });
  // The first sample replaces the placeholder span at once; every later one
  // (the waking one too) closes a window's span.
  std::printf("hold %.0f s, a switch every %.1f s: %d window spans closed, %lld stored; "
              "the page's longest wait for the connection %.0f ms\n",
              hold_s, switch_s, total, stored ? static_cast<long long>(*stored) : -1LL,
              ms(longest));
  return 0;
}
