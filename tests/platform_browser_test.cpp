// The sampler against the real browsers, as a user starts them: Debian's
// Firefox (firefox-esr) and Chromium, each with a fresh profile and no
// accessibility flag, started after the sampler on a private desktop whose
// accessibility was off, as a fresh session's is.
//
// Each browser opens a page on 127.0.0.1 that goes on by itself to a second
// page after 10 s, which goes on to a third after 3 s: a 10 s visit and a
// 3 s visit. Every page's first sample must carry that page's address, and
// go out within 1.5 s of the switch to it (the server's log says when the
// browser asked for the page; the sampler looks once a second, and a read
// gives up after its budget), so that even the short visit is booked to its
// own page for as long as it lasted.
#include <gtest/gtest.h>
#include <time.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "fixtures/x_desktop.h"
#include "platforms/sensors.h"
#include "support/accessible_desktop.h"
#include "support/test_support.h"

namespace tamolu::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kChromium = "/usr/bin/chromium";
constexpr const char* kFirefox = "/usr/bin/firefox-esr";
// The longest time from a switch to its sample: a pass a second, plus the
// read (the lead's bound).
constexpr auto kSwitchBound = 1500ms;

// The pages: /NAME/long (10 s), /NAME/short (3 s), /NAME/end. The server
// logs each page asked for with the monotonic clock (the steady clock of
// this process), so the test knows when each switch began.
constexpr const char* kServer = R"(
import http.server, os, sys, time
log = open(sys.argv[1], 'a', buffering=1)
pages = {'long': ('Long Visit', 'short', 10000), 'short': ('Short Visit', 'end', 3000), 'end': ('End Visit', None, 0)}
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        parts = self.path.strip('/').split('/')
        if len(parts) != 2 or parts[1] not in pages:
            self.send_response(404); self.send_header('Content-Length', '0'); self.end_headers(); return
        log.write('%s %.6f\n' % (self.path, time.clock_gettime(time.CLOCK_MONOTONIC)))
        title, after, delay = pages[parts[1]]
        script = ("<script>setTimeout(() => location.href = '/%s/%s', %d)</script>" % (parts[0], after, delay)) if after else ''
        body = ('<!doctype html><title>%s</title><p>%s</p>%s\n' % (title, title, script)).encode()
        self.send_response(200)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Cache-Control', 'no-store')
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
os.write(3, b'%d\n' % server.server_address[1])
server.serve_forever()
)";

// The shown top-level window whose _NET_WM_NAME ends with `ending`, if there
// is one; `seen` gets the titles there are.
std::optional<xcb_window_t> window_titled(testing::XDesktop& desktop, const std::string& ending,
                                          std::string* seen = nullptr) {
  xcb_connection_t* c = desktop.raw();
  auto intern = [&](const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return a;
  };
  xcb_atom_t net_name = intern("_NET_WM_NAME");
  xcb_atom_t utf8 = intern("UTF8_STRING");
  auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, desktop.root()), nullptr);
  if (!tree) return std::nullopt;
  std::optional<xcb_window_t> found;
  xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    auto* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
    bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!shown) continue;
    auto* prop = xcb_get_property_reply(
        c, xcb_get_property(c, 0, children[i], net_name, utf8, 0, 1024), nullptr);
    if (!prop) continue;
    std::string name(static_cast<const char*>(xcb_get_property_value(prop)),
                     static_cast<size_t>(xcb_get_property_value_length(prop)));
    std::free(prop);
    if (seen && !name.empty()) *seen += "'" + name + "' ";
    if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
      found = children[i];
  }
  std::free(tree);
  return found;
}

// A CLOCK_MONOTONIC reading in seconds as the steady clock's time point
// (both are CLOCK_MONOTONIC on Linux).
Clock::time_point monotonic_point(double seconds) {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(seconds)));
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Received {
  WindowRecord record;
  Clock::time_point at;  // when it came out of the channel
};

class RealBrowserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    missing_ = testing::missing_desktop_program();
    if (missing_) return;
    if (!testing::have_program("/usr/bin/python3")) {
      missing_ = "/usr/bin/python3";
      return;
    }
    session_ = testing::AccessibleDesktop::start();
    if (!session_) return;
    dir_ = new testing::TempDir;
    log_ = dir_->path() / "requests.log";
    server_ = new testing::Child({"/usr/bin/python3", "-c", kServer, log_.string()}, {}, 3);
    if (auto port = server_->first_line()) port_ = *port;
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    session_.reset();
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    TAMOLU_NEED_TOOL(!missing_, missing_ << " is not installed");
    ASSERT_TRUE(session_) << "Xvfb or dbus-daemon did not start";
    ASSERT_FALSE(port_.empty()) << "the pages' server did not start";
  }

  // When the browser asked for `path`, by the server's log.
  static std::optional<Clock::time_point> asked_at(const std::string& path) {
    std::ifstream log(log_);
    std::string line;
    while (std::getline(log, line)) {
      std::istringstream fields(line);
      std::string p;
      double t = 0;
      if (fields >> p >> t && p == path) return monotonic_point(t);
    }
    return std::nullopt;
  }

  // Runs the sampler, starts `argv` (the browser) after it, turns to its
  // window (the one whose title ends with `window_ending`) as soon as it
  // shows, and checks the samples of the three pages, whose window titles
  // end with `title_suffix`.
  void check_browser(const std::string& name, std::vector<std::string> argv,
                     const std::string& window_ending, const std::string& title_suffix,
                     const std::string& executable_part) {
    const std::string base = "http://127.0.0.1:" + port_ + "/" + name + "/";
    // The sampler runs before the browser starts, as when the program starts
    // with the session; no window is active yet, so it sends nothing.
    std::filesystem::create_directories(dir_->path() / name);
    App app(dir_->path() / name);
    SamplerOptions options;  // a pass a second, as the program's
    options.display = session_->display();
    std::jthread sampler([&](std::stop_token stop) { poll_foreground_window(app, options, stop); });
    ASSERT_TRUE(testing::eventually(
        [&] { return testing::accessibility_enabled(session_->bus_address()) == true; }, 10s))
        << "the sampler switches accessibility on before it has seen any browser";

    argv.push_back(base + "long");
    testing::EnvChanges env = session_->program_env();
    auto home = dir_->path() / (name + "-home");
    env.insert(env.end(), {{"HOME", home.string()},
                           {"XDG_CONFIG_HOME", (home / "config").string()},
                           {"XDG_CACHE_HOME", (home / "cache").string()},
                           {"ACCESSIBILITY_ENABLED", std::nullopt},
                           {"GNOME_ACCESSIBILITY", std::nullopt},
                           {"QT_ACCESSIBILITY", std::nullopt}});
    testing::Child browser(argv, env, 3);

    // The browser's window is the active one as soon as it shows, as a
    // window manager makes a new window; no key is pressed anywhere.
    testing::XDesktop desktop(session_->display());
    ASSERT_TRUE(desktop.ok());
    std::optional<xcb_window_t> window;
    std::string seen;
    ASSERT_TRUE(testing::eventually(
        [&] {
          seen.clear();
          return (window = window_titled(desktop, window_ending, &seen)).has_value();
        },
        90s))
        << name << " did not show its window; windows: " << seen;
    desktop.activate(*window);

    // The first sample of each page, up to the last page's.
    std::map<std::string, Received> first;
    // The first address each page's samples carried: the first page shows
    // while the browser is still starting, and a read that its budget cut
    // short is made again on the next passes, its sample sent again.
    std::map<std::string, std::string> address;
    const auto deadline = Clock::now() + 40s;
    while (!first.count("End Visit") && Clock::now() < deadline) {
      auto message = app.tracker_channel.receive_for(1s);
      auto at = Clock::now();
      if (!message) continue;
      auto* sample = std::get_if<WindowRecord>(&*message);
      if (!sample || !sample->title) continue;
      for (const char* page : {"Long Visit", "Short Visit", "End Visit"}) {
        if (*sample->title != page + title_suffix) continue;
        if (!first.count(page)) first.emplace(page, Received{*sample, at});
        if (sample->url && !address.count(page)) address.emplace(page, *sample->url);
      }
    }
    sampler.request_stop();
    sampler.join();

    struct Page {
      const char* title;
      const char* path;
      std::optional<Clock::time_point> switched;
    };
    // The first page shows while the browser starts, so its switch has no
    // moment to measure from; the other two switch when the page before
    // sends the browser on.
    const Page pages[] = {{"Long Visit", "long", std::nullopt},
                          {"Short Visit", "short", asked_at("/" + name + "/short")},
                          {"End Visit", "end", asked_at("/" + name + "/end")}};
    for (const Page& page : pages) {
      SCOPED_TRACE(std::string(name) + ": " + page.title);
      auto it = first.find(page.title);
      ASSERT_NE(it, first.end()) << "no sample of the page";
      const WindowRecord& record = it->second.record;
      ASSERT_TRUE(record.executable_name);
      EXPECT_NE(record.executable_name->find(executable_part), std::string::npos)
          << *record.executable_name;
      // The bar shows the address with or without "http://". The first page
      // may have it from a sample sent again during its visit; every later
      // page from its first sample.
      const bool starting = page.path == std::string("long");
      std::optional<std::string> url = record.url;
      if (starting && !url && address.count(page.title)) url = address.at(page.title);
      EXPECT_TRUE(url) << "the page's samples have no address";
      if (url) {
        EXPECT_NE(url->find("127.0.0.1:" + port_ + "/" + name + "/" + page.path),
                  std::string::npos)
            << *url;
      }
      // The read does not hold the sample for the seconds a browser can
      // take; the hold itself is measured by bench/sampler_hold_bench.
      EXPECT_LT(it->second.at - record.steady, kSwitchBound)
          << "the sample went out " << seconds(it->second.at - record.steady)
          << " s after its pass began";
      if (page.path == std::string("long")) continue;
      ASSERT_TRUE(page.switched) << "the server saw no request for the page";
      EXPECT_LT(it->second.at - *page.switched, kSwitchBound)
          << "the sample went out " << seconds(it->second.at - *page.switched)
          << " s after the switch";
    }
    // Each visit is as long, sample to sample, as the browser spent on the
    // page, request to request (within the switch bound).
    const auto& long_visit = first.at("Long Visit");
    const auto& short_visit = first.at("Short Visit");
    const auto& end_visit = first.at("End Visit");
    auto booked = short_visit.record.steady - long_visit.record.steady;
    EXPECT_GT(booked, 5s) << seconds(booked);
    booked = end_visit.record.steady - short_visit.record.steady;
    auto spent = *pages[2].switched - *pages[1].switched;
    EXPECT_LT(booked > spent ? booked - spent : spent - booked, kSwitchBound)
        << "the 3 s visit: " << seconds(booked) << " s booked, " << seconds(spent) << " s spent";
  }

  static inline const char* missing_ = nullptr;
  static inline std::unique_ptr<testing::AccessibleDesktop> session_;
  static inline testing::TempDir* dir_ = nullptr;
  static inline std::filesystem::path log_;
  static inline testing::Child* server_ = nullptr;
  static inline std::string port_;
};

TEST_F(RealBrowserTest, FirefoxStartedAfterTheSamplerHasEachPagesAddressAtOnce) {
  TAMOLU_NEED_TOOL(testing::have_program(kFirefox), kFirefox << " is not installed");
  // A fresh profile shows no first-run pages and asks nothing.
  auto profile = dir_->path() / "firefox-profile";
  std::filesystem::create_directories(profile);
  {
    std::ofstream prefs(profile / "user.js");
    for (const char* pref : {
             R"(user_pref("browser.startup.homepage_override.mstone", "ignore");)",
             R"(user_pref("startup.homepage_welcome_url", "");)",
             R"(user_pref("startup.homepage_welcome_url.additional", "");)",
             R"(user_pref("browser.aboutwelcome.enabled", false);)",
             R"(user_pref("datareporting.policy.dataSubmissionEnabled", false);)",
             R"(user_pref("datareporting.policy.firstRunURL", "");)",
             R"(user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);)",
             R"(user_pref("browser.shell.checkDefaultBrowser", false);)",
             R"(user_pref("app.update.enabled", false);)",
         })
      prefs << pref << "\n";
  }
  check_browser("firefox", {kFirefox, "--new-instance", "--profile", profile.string()},
                "Mozilla Firefox", " \xE2\x80\x94 Mozilla Firefox", "firefox");
}

TEST_F(RealBrowserTest, ChromiumStartedAfterTheSamplerWithoutFlagsHasEachPagesAddressAtOnce) {
  TAMOLU_NEED_TOOL(testing::have_program(kChromium), kChromium << " is not installed");
  auto profile = dir_->path() / "chromium-profile";
  std::filesystem::create_directories(profile);
  // Root needs --no-sandbox; the rest keep it off the network. No flag
  // touches accessibility.
  check_browser("chromium",
                {kChromium, "--no-sandbox", "--no-first-run", "--disable-gpu", "--disable-sync",
                 "--disable-background-networking", "--disable-component-update",
                 "--password-store=basic", "--user-data-dir=" + profile.string()},
                "Chromium", " - Chromium", "chromium");
}

}  // namespace
}  // namespace tamolu::platform
