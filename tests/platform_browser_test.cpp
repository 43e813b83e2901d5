// The sampler against a real Chromium on a private desktop whose
// accessibility is switched off, as a fresh session's is.
//
// Chromium looks at the desktop's accessibility switch (org.a11y.Status
// IsEnabled) when it starts; started while the switch is off, it joins the
// accessibility bus only at its first key press, so a user who browses with
// the mouse has no address in any span. The sampler switches it on before
// its first pass, so a browser started after the program is read from its
// first sample.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "fixtures/x_desktop.h"
#include "platforms/sensors.h"
#include "support/accessible_desktop.h"
#include "support/test_support.h"

namespace tamolu::platform {
namespace {

using namespace std::chrono_literals;

constexpr const char* kChromium = "/usr/bin/chromium";
constexpr const char* kPageTitle = "Tamolu Probe Page";

// The top-level window whose _NET_WM_NAME is `title`, if there is one;
// `seen` gets the titles there are.
std::optional<xcb_window_t> window_titled(testing::XDesktop& desktop, const std::string& title,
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
    auto* prop = xcb_get_property_reply(
        c, xcb_get_property(c, 0, children[i], net_name, utf8, 0, 1024), nullptr);
    if (!prop) continue;
    std::string name(static_cast<const char*>(xcb_get_property_value(prop)),
                     static_cast<size_t>(xcb_get_property_value_length(prop)));
    std::free(prop);
    if (seen && !name.empty()) *seen += "'" + name + "' ";
    if (name == title) found = children[i];
  }
  std::free(tree);
  return found;
}

TEST(BrowserAddress, ChromiumStartedAfterTheSamplerHasItsAddressFromTheFirstSample) {
  for (const char* program : testing::kAccessibleDesktopPrograms)
    if (!testing::have_program(program)) GTEST_SKIP() << program << " is not installed";
  for (const char* program : {"/usr/bin/python3", kChromium})
    if (!testing::have_program(program)) GTEST_SKIP() << program << " is not installed";
  auto session = testing::AccessibleDesktop::start();
  ASSERT_TRUE(session) << "Xvfb or dbus-daemon did not start";
  // A fresh session: accessibility is off until someone switches it on.
  ASSERT_EQ(testing::accessibility_enabled(session->bus_address()), false);

  // The page, served on 127.0.0.1 by a server that takes many connections
  // at once (a browser opens spare ones before it asks).
  testing::TempDir dir;
  auto site = dir.path() / "site";
  std::filesystem::create_directories(site);
  {
    std::ofstream page(site / "index.html");
    page << "<!doctype html><title>" << kPageTitle << "</title><p>Hello</p>\n";
  }
  testing::Child http({"/usr/bin/python3", "-c",
                       "import functools, http.server, os, sys\n"
                       "handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])\n"
                       "handler.func.log_message = lambda *a: None\n"
                       "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)\n"
                       "os.write(3, b'%d\\n' % server.server_address[1])\n"
                       "server.serve_forever()\n",
                       site.string()},
                      {}, 3);
  auto port = http.first_line();
  ASSERT_TRUE(port && !port->empty()) << "the page's server did not start";
  const std::string address = "http://127.0.0.1:" + *port + "/";

  // The sampler runs before the browser starts, as when the program starts
  // with the session; no window is active yet, so it sends nothing.
  App app(dir.path());
  SamplerOptions options;
  options.display = session->display();
  options.period = 50ms;
  std::jthread sampler([&](std::stop_token stop) { poll_foreground_window(app, options, stop); });
  ASSERT_TRUE(testing::eventually([&] { return testing::accessibility_enabled(session->bus_address()) == true; }, 10s))
      << "the sampler switches accessibility on before it has seen any browser";

  auto profile = dir.path() / "chromium";
  std::filesystem::create_directories(profile);
  testing::EnvChanges browser_env = session->program_env();
  browser_env.insert(browser_env.end(), {{"HOME", dir.path().string()},
                                         {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
                                         {"XDG_CACHE_HOME", (dir.path() / "cache").string()},
                                         {"ACCESSIBILITY_ENABLED", std::nullopt}});
  testing::Child chromium(
      {kChromium, "--no-sandbox", "--no-first-run", "--disable-gpu", "--disable-sync",
       "--disable-background-networking", "--disable-component-update", "--password-store=basic",
       "--force-renderer-accessibility", "--user-data-dir=" + profile.string(), address},
      browser_env, 3);

  // The user turns to the browser once its page has loaded, with the mouse:
  // no key is pressed anywhere.
  testing::XDesktop desktop(session->display());
  ASSERT_TRUE(desktop.ok());
  const std::string window_title = std::string(kPageTitle) + " - Chromium";
  std::optional<xcb_window_t> window;
  std::string seen;
  ASSERT_TRUE(testing::eventually(
      [&] {
        seen.clear();
        return (window = window_titled(desktop, window_title, &seen)).has_value();
      },
      90s))
      << "Chromium did not show " << window_title << "; windows: " << seen;
  desktop.activate(*window);

  std::optional<WindowRecord> first;
  auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!first && std::chrono::steady_clock::now() < deadline) {
    auto message = app.tracker_channel.receive_for(1s);
    if (!message) continue;
    if (auto* sample = std::get_if<WindowRecord>(&*message); sample && sample->title == window_title)
      first = *sample;
  }
  sampler.request_stop();
  sampler.join();
  ASSERT_TRUE(first) << "no sample of the browser window";
  ASSERT_TRUE(first->executable_name);
  EXPECT_NE(first->executable_name->find("chromium"), std::string::npos) << *first->executable_name;
  // The address bar shows the address without "http://" and the last "/".
  ASSERT_TRUE(first->url) << "the first sample of the browser has no address";
  EXPECT_NE(first->url->find("127.0.0.1:" + *port), std::string::npos) << *first->url;
}

}  // namespace
}  // namespace tamolu::platform
