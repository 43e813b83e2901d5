// How long one keyword-sync pass keeps the connection lock from everybody
// else, with a vendor list of 100,000 new, well-voted keywords served from
// 127.0.0.1 into a fresh database.
//
// A waiter thread stands in for the tracker and the commands: it takes the
// connection lock again and again while the pass runs and records how long
// each take had to wait. The longest wait is the longest time the pass held
// the lock in one go (plus scheduling noise), and when it began tells
// which step it was. Also reported: the pass's whole time and how often the
// waiter got in.
//
//   keyword_sync_lock_bench [ENTRIES]   (default 100000)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench_app.h"
#include "data_collection/keyword_sync.h"
#include "data_collection/vendor_client.h"
#include "matcher/matcher.h"
#include "support/http_test_server.h"

using namespace tamolu;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string vendor_list(int entries) {
  nlohmann::json list = nlohmann::json::object();
  for (int i = 0; i < entries; ++i) {
    nlohmann::json categories = nlohmann::json::array();
    for (int c = 0; c < i % 3; ++c) categories.push_back("Vendor category " + std::to_string((i * 7 + c) % 40));
    list["vendor keyword " + std::to_string(i)] = {3 + i % 5, i % 4, i % 3, true, i % 2 == 0, false, categories};
  }
  return list.dump();
}

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::atoi(argv[1]) : 100000;
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  setenv("NO_PROXY", "127.0.0.1,localhost", 1);

  bench::BenchApp b;
  if (!b.setup) {
    std::fprintf(stderr, "setup failed: %s\n", b.setup.error_text().c_str());
    return 1;
  }
  const std::string body = vendor_list(entries);
  testing::HttpTestServer server([&](const testing::HttpTestServer::Request& r) {
    if (r.method == "GET" && r.path == "/keywords.json") return testing::HttpTestServer::Response{200, body};
    return testing::HttpTestServer::Response{200, ""};
  });
  data_collection::ClientOptions options;
  options.base_url = server.base_url();

  std::atomic<bool> done{false};
  Clock::duration longest{0};
  Clock::time_point longest_at{};
  long takes = 0;
  std::thread waiter([&] {
    while (!done.load()) {
      auto asked = Clock::now();
      {
        auto conn = b.app->state->connection.lock();
        if (Clock::now() - asked > longest) {
          longest = Clock::now() - asked;
          longest_at = asked;
        }
        ++takes;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });

  auto started = Clock::now();
  auto pass = data_collection::sync_pass(*b.app, data_collection::VendorClient(options));
  auto took = Clock::now() - started;
  done = true;
  waiter.join();
  if (!pass) {
    std::fprintf(stderr, "pass failed: %s\n", pass.error_text().c_str());
    return 1;
  }
  std::printf("entries %d: imported %lld, sent %lld, marked %lld\n", entries,
              static_cast<long long>(pass->imported), static_cast<long long>(pass->sent),
              static_cast<long long>(pass->marked));
  std::printf("pass %.0f ms; longest wait for the connection lock %.1f ms, from %.0f ms into the pass; "
              "waiter got in %ld times\n",
              ms(took), ms(longest), ms(longest_at - started), takes);
  // The pass ends with a matcher rebuild over the whole catalogue; timed
  // alone here, the same way.
  done = false;
  longest = Clock::duration{0};
  std::thread again([&] {
    while (!done.load()) {
      auto asked = Clock::now();
      {
        auto conn = b.app->state->connection.lock();
        longest = std::max(longest, Clock::now() - asked);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  started = Clock::now();
  auto rebuilt = matcher::rebuild_matcher(*b.app);
  took = Clock::now() - started;
  done = true;
  again.join();
  std::printf("matcher rebuild alone %.0f ms (%s); longest wait for the connection lock %.1f ms\n", ms(took),
              rebuilt ? "ok" : rebuilt.error_text().c_str(), ms(longest));
  return 0;
}
