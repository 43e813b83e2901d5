// The foreground-window sampler: its send rule, its browser names, and the
// real thing against a private X server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "base/utf8_cut.h"
#include "fixtures/sessions.h"
#include "fixtures/x_desktop.h"
#include "platforms/linux/x_client.h"
#include "platforms/sample_rule.h"
#include "platforms/sensors.h"
#include "support/test_support.h"

namespace tamolu::platform {
namespace {

using namespace std::chrono_literals;
using testing::XDesktop;
using testing::XServer;

TEST(SampleRule, SendsOnTextChangesAndEveryPassWhileIdle) {
  struct Pass {
    const char* title;
    uint64_t idle;
    bool sent;
  };
  const std::vector<std::pair<const char*, std::vector<Pass>>> cases = {
      {"first title is sent, repeats are not", {{"Editor", 0, true}, {"Editor", 0, false}}},
      {"same length, other text",
       {{"Counter 10", 0, true}, {"Counter 11", 0, true}, {"Counter 11", 0, false}}},
      {"empty title is never sent but resets the memory",
       {{"Mail", 0, true}, {"", 0, false}, {"", 0, false}, {"Mail", 0, true}}},
      {"the legacy helper title is never sent",
       {{"Mail", 0, true}, {"Chrome Legacy Window", 0, false}, {"Mail", 0, true}}},
      {"idle from 300 on: every pass", {{"Mail", 299, true}, {"Mail", 299, false},
                                         {"Mail", 300, true}, {"Mail", 301, true}, {"Mail", 0, false}}},
      {"idle does not lift the filters", {{"", 300, false}, {"Chrome Legacy Window", 300, false}}},
  };
  for (const auto& [name, passes] : cases) {
    SampleMemory memory;
    for (size_t i = 0; i < passes.size(); ++i)
      EXPECT_EQ(should_send_sample(memory, passes[i].title, passes[i].idle), passes[i].sent)
          << name << ", pass " << i;
  }
}

TEST(SampleRule, BrowserNames) {
  const std::vector<std::pair<const char*, std::optional<int>>> cases = {
      {"/usr/lib/firefox-esr/firefox-esr", 6},
      {"/opt/google/chrome/chrome", 7},
      {"/usr/lib/chromium/chromium", 0},
      {"/USR/LIB/CHROMIUM/CHROME", 0},  // "Chromium" ends first
      {"/opt/microsoft/msedge/msedge", 4},
      {"/home/u/knowledge/tool", 4},  // anywhere in the path
      {"/opt/vivaldi/vivaldi-bin", 2},
      {"/usr/bin/OPERA", 1},
      {"/opt/brave.com/brave/brave", 3},
      {"/usr/bin/thorium-browser", 5},
      {"/usr/bin/gedit", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, index] : cases) EXPECT_EQ(browser_index(path), index) << path;
}

TEST(TitleCut, EndsOnACharacterBoundary) {
  struct Case {
    std::string text;
    size_t max_bytes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"abc", 5, "abc"},
      {"abc", 3, "abc"},
      {"abc", 2, "ab"},
      {"", 0, ""},
      {"a\xC3\xA9", 2, "a"},                   // é split after its first byte
      {"a\xC3\xA9", 3, "a\xC3\xA9"},
      {"\xE2\x82\xAC", 1, ""},                 // € split after one byte
      {"\xE2\x82\xAC", 2, ""},                 // and after two
      {"a\xF0\x9F\x98\x80", 2, "a"},          // an emoji split after one byte
      {"a\xF0\x9F\x98\x80", 4, "a"},          // and after three
      {"a\xF0\x9F\x98\x80" "b", 5, "a\xF0\x9F\x98\x80"},
      {"\xC3\xA9", 0, ""},
      {"broken \xC3", 20, "broken \xC3"},       // text that fits is not judged
  };
  for (const auto& c : cases)
    EXPECT_EQ(utf8_prefix(c.text, c.max_bytes), c.expected)
        << ::testing::PrintToString(c.text) << " to " << c.max_bytes;
}

TEST(CompoundText, ConvertsToUtf8) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"caf\xE9", "caf\u00E9"},                              // Latin-1 from the start
      {"\x1B-Acaf\xE9", "caf\u00E9"},                       // and named
      {"\x1B-B\xB9koda", "\u0161koda"},                     // ISO 8859-2
      {"\x1B-L\xBF\xE0\xD8", "\u041F\u0440\u0438"},        // ISO 8859-5
      {"\x1B$)B\xC6\xFC\xCB\xDC", "\u65E5\u672C"},          // JIS X 0208, right half
      {"\x1B$(BF|\x1B(B ok", "\u65E5 ok"},                  // left half, then ASCII again
      {"\x1B%Gna\xC3\xAFve \xE2\x82\xAC\x1B%@ caf\xE9",       // a UTF-8 segment, then Latin-1
       "na\u00EFve \u20AC caf\u00E9"},
      {"\x1B%/1\x80\x8Ciso8859-15\x02\xA4 x", "\u20AC x"},    // an extended segment
      {"\x1B%/1\x80\x88nope-1\x02\xA4 x", "\uFFFD x"},        // one of an unknown set
      {"\x1B-Z\xE9x", "\uFFFDx"},                           // an unknown set
      {"\x1B$)B\xC6\xFF", "\uFFFD"},                        // a character the set lacks
      {"\x9B" "1]abc\x9B]", "abc"},                          // directions carry no text
      {"a\x01" "b\tc\nd\x85", "ab\tc\nd"},                  // nor do other controls
      {"\x1B$)B\xC6\xFC\xCB", "\u65E5"},                    // cut inside a character
      {"abc\x1B$", "abc"},                                   // cut inside an escape
  };
  for (const auto& [raw, expected] : cases)
    EXPECT_EQ(x11::compound_text_to_utf8(raw), expected) << ::testing::PrintToString(raw);
}

TEST(ExecutablePath, ProgramWhoseFileWasReplacedKeepsItsPath) {
  testing::TempDir dir;
  struct Case {
    std::string name;
    bool replace;  // the file is replaced while the program runs, as an upgrade does
  };
  const std::vector<Case> cases = {
      {"tool", true},
      {"tool (deleted)", false},  // a name that ends so is the name
      {"other (deleted)", true},
  };
  for (const auto& c : cases) {
    const std::filesystem::path path = dir.path() / c.name;
    std::filesystem::copy_file("/bin/sleep", path);
    testing::Child program({path.string(), "60"}, {}, 1);
    const std::string link = "/proc/" + std::to_string(program.pid()) + "/exe";
    ASSERT_TRUE(testing::eventually([&] {
      std::error_code ignored;
      return std::filesystem::read_symlink(link, ignored) == path;
    })) << c.name << ": the program did not start";
    if (c.replace) {
      std::filesystem::copy_file("/bin/sleep", dir.path() / "next");
      std::filesystem::rename(dir.path() / "next", path);
    }
    EXPECT_EQ(x11::executable_path(static_cast<uint32_t>(program.pid())), path.string()) << c.name;
  }
}

std::string own_executable() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

class SamplerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (testing::have_program("Xvfb")) server_ = XServer::start();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    TAMOLU_NEED_TOOL(testing::have_program("Xvfb"), "Xvfb is not installed");
    ASSERT_TRUE(server_) << "Xvfb did not start";
    desktop_ = std::make_unique<XDesktop>(server_->display());
    ASSERT_TRUE(desktop_->ok());
    app_ = std::make_unique<App>(dir_.path());
  }

  void start_sampler(const std::string& display) {
    SamplerOptions options;
    options.display = display;
    options.period = 50ms;
    options.after_pass = [this] { passes_.fetch_add(1); };
    sampler_ = std::jthread([this, options](std::stop_token stop) {
      poll_foreground_window(*app_, options, stop);
    });
  }
  void start_sampler() { start_sampler(server_->display()); }

  void TearDown() override {
    if (sampler_.joinable()) {
      sampler_.request_stop();
      sampler_.join();
    }
  }

  std::optional<WindowRecord> next_sample(std::chrono::milliseconds timeout = 20s) {
    auto message = app_->tracker_channel.receive_for(timeout);
    if (!message) return std::nullopt;
    if (auto* record = std::get_if<WindowRecord>(&*message)) return *record;
    ADD_FAILURE() << "the sampler sent something other than a window sample";
    return std::nullopt;
  }
  // No sample during the next few whole passes of the sampler, however
  // slowly the machine runs them.
  bool quiet() {
    uint64_t target = passes_.load() + 3;
    if (!testing::eventually([&] { return passes_.load() >= target; }, 20s)) {
      ADD_FAILURE() << "the sampler stopped making passes";
      return false;
    }
    return !app_->tracker_channel.receive_for(0ms);
  }

  xcb_atom_t atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(
        desktop_->raw(),
        xcb_intern_atom(desktop_->raw(), 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return a;
  }
  // A property of 8-bit units of the given type, as a program sets it.
  void set_property(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& value) {
    xcb_change_property(desktop_->raw(), XCB_PROP_MODE_REPLACE, w, property, type, 8,
                        static_cast<uint32_t>(value.size()), value.data());
    desktop_->sync();
  }

  static inline std::unique_ptr<XServer> server_;
  testing::TempDir dir_;
  std::unique_ptr<XDesktop> desktop_;
  std::unique_ptr<App> app_;
  std::atomic<uint64_t> passes_{0};
  std::jthread sampler_;
};

TEST_F(SamplerTest, SampleCarriesTitleExecutableAndRectangle) {
  auto w = desktop_->create(30, 40, 200, 100);
  desktop_->set_title(w, "Notizen – Übersicht");
  desktop_->activate(w);
  auto before = db::now();
  start_sampler();

  auto sample = next_sample();
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->title, "Notizen – Übersicht");
  EXPECT_EQ(sample->executable_name, own_executable());
  EXPECT_FALSE(sample->url);  // not a browser
  EXPECT_FALSE(sample->bundle_identifier);
  EXPECT_EQ(sample->x, 30);
  EXPECT_EQ(sample->y, 40);
  EXPECT_EQ(sample->width, 200);
  EXPECT_EQ(sample->height, 100);
  EXPECT_EQ(sample->seconds, 0);
  EXPECT_EQ(sample->date_from, sample->date_to);
  EXPECT_GE(sample->date_from, before);
  EXPECT_TRUE(quiet()) << "an unchanged window is sampled once";
  desktop_->destroy(w);
}

TEST_F(SamplerTest, SameLengthTitleChangeIsSampled) {
  auto w = desktop_->create(0, 0, 100, 100);
  desktop_->set_title(w, "Counter 10");
  desktop_->activate(w);
  start_sampler();
  auto first = next_sample();
  ASSERT_TRUE(first);
  ASSERT_EQ(first->title, "Counter 10");

  desktop_->set_title(w, "Counter 11");
  auto sample = next_sample();
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->title, "Counter 11");

  // Switching to another window with the very same title sends nothing: for
  // the tracker the span goes on.
  auto twin = desktop_->create(0, 0, 100, 100);
  desktop_->set_title(twin, "Counter 11");
  desktop_->activate(twin);
  EXPECT_TRUE(quiet());
  desktop_->destroy(w);
  desktop_->destroy(twin);
}

TEST_F(SamplerTest, EmptyAndLegacyTitlesAreNotSampled) {
  auto mail = desktop_->create(0, 0, 100, 100);
  desktop_->set_title(mail, "Inbox");
  auto untitled = desktop_->create(0, 0, 100, 100);
  auto legacy = desktop_->create(0, 0, 100, 100);
  desktop_->set_title(legacy, "Chrome Legacy Window");
  desktop_->activate(mail);
  start_sampler();
  auto first = next_sample();
  ASSERT_TRUE(first);
  ASSERT_EQ(first->title, "Inbox");

  desktop_->activate(untitled);
  EXPECT_TRUE(quiet());
  desktop_->activate(legacy);
  EXPECT_TRUE(quiet());
  // Back to the first window: its title is news again after the others.
  desktop_->activate(mail);
  auto sample = next_sample();
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->title, "Inbox");
  for (auto w : {mail, untitled, legacy}) desktop_->destroy(w);
}

TEST_F(SamplerTest, LegacyNamePropertyIsReadAsLatin1) {
  auto w = desktop_->create(0, 0, 100, 100);
  desktop_->set_legacy_title(w, "caf\xe9");
  desktop_->activate(w);
  start_sampler();
  auto sample = next_sample();
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->title, "café");
  desktop_->destroy(w);
}

TEST_F(SamplerTest, LegacyNamePropertyInCompoundTextIsConverted) {
  auto w = desktop_->create(0, 0, 100, 100);
  set_property(w, XCB_ATOM_WM_NAME, atom("COMPOUND_TEXT"), "\x1B-Acaf\xE9 \x1B-L\xBF\xE0\xD8");
  desktop_->activate(w);
  start_sampler();
  auto sample = next_sample();
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->title, "caf\u00E9 \u041F\u0440\u0438");
  desktop_->destroy(w);
}

TEST_F(SamplerTest, LongTitlesAreCutOnACharacterBoundary) {
  const std::string fill(x11::kMaxTitleBytes - 1, 'a');
  const std::string latin1_e(x11::kMaxTitleBytes + 4, '\xE9');
  std::string e_acutes;
  for (size_t i = 0; i < x11::kMaxTitleBytes / 2; ++i) e_acutes += "\u00E9";
  struct Case {
    const char* name;
    xcb_atom_t property;
    const char* type;
    std::string value;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a character across the cut", atom("_NET_WM_NAME"), "UTF8_STRING", fill + "\u00E9", fill},
      {"a character that just fits", atom("_NET_WM_NAME"), "UTF8_STRING", fill.substr(1) + "\u00E9",
       fill.substr(1) + "\u00E9"},
      {"a four-byte character across the cut", atom("_NET_WM_NAME"), "UTF8_STRING",
       fill.substr(1) + "\U0001F600", fill.substr(1)},
      {"Latin-1 grows when converted", XCB_ATOM_WM_NAME, "STRING", latin1_e, e_acutes},
      {"compound text likewise", XCB_ATOM_WM_NAME, "COMPOUND_TEXT", latin1_e, e_acutes},
  };
  auto x = x11::XClient::connect(server_->display());
  ASSERT_TRUE(x);
  auto w = desktop_->create(0, 0, 100, 100);
  for (const auto& c : cases) {
    xcb_delete_property(desktop_->raw(), w, atom("_NET_WM_NAME"));
    set_property(w, c.property, atom(c.type), c.value);
    auto title = x->window_title(w);
    ASSERT_TRUE(title) << c.name;
    EXPECT_EQ(title->size(), c.expected.size()) << c.name;
    EXPECT_TRUE(*title == c.expected) << c.name;
  }
  desktop_->destroy(w);
}

TEST_F(SamplerTest, ServerRecordOfTheClientBeatsAWrongWindowPid) {
  auto w = desktop_->create(0, 0, 100, 100);
  desktop_->set_title(w, "Sandboxed");
  desktop_->set_pid(w, 1);  // as a program in a PID namespace might claim
  desktop_->activate(w);
  start_sampler();
  auto sample = next_sample();
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->executable_name, own_executable());
  desktop_->destroy(w);
}

TEST_F(SamplerTest, WindowPidIsTheFallbackForClientsTheServerCannotPlace) {
  // A client over TCP has no local process the server knows of; its window's
  // _NET_WM_PID (here: a process we start) names the program.
  auto tcp_server = XServer::start({}, /*tcp=*/true);
  ASSERT_TRUE(tcp_server);
  testing::Child program({"sleep", "60"}, {}, 1);
  std::string program_path = "/proc/" + std::to_string(program.pid()) + "/exe";
  ASSERT_TRUE(testing::eventually([&] {
    std::error_code ignored;
    return std::filesystem::read_symlink(program_path, ignored).string() != own_executable();
  })) << "the child did not start its program";
  XDesktop remote("127.0.0.1" + tcp_server->display());
  ASSERT_TRUE(remote.ok());
  auto w = remote.create(0, 0, 100, 100);
  remote.set_title(w, "Remote");
  remote.set_pid(w, static_cast<uint32_t>(program.pid()));
  remote.activate(w);
  start_sampler(tcp_server->display());
  auto sample = next_sample();
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->title, "Remote");
  EXPECT_EQ(sample->executable_name, std::filesystem::read_symlink(program_path).string());
  EXPECT_NE(sample->executable_name, own_executable());
}

TEST_F(SamplerTest, WhileIdleEveryPassIsSampled) {
  auto w = desktop_->create(0, 0, 100, 100);
  desktop_->set_title(w, "Away");
  desktop_->activate(w);
  app_->idle_seconds = 300;
  start_sampler();
  for (int i = 0; i < 3; ++i) {
    auto sample = next_sample();
    ASSERT_TRUE(sample) << "pass " << i;
    EXPECT_EQ(sample->title, "Away");
  }
  desktop_->destroy(w);
}

TEST_F(SamplerTest, VanishedActiveWindowDoesNotStopTheSampler) {
  auto w = desktop_->create(0, 0, 100, 100);
  desktop_->set_title(w, "Short-lived");
  desktop_->activate(w);
  start_sampler();
  ASSERT_TRUE(next_sample());

  // The root still names the window after it is gone, and then names a
  // window that never existed: both passes read errors, not windows.
  desktop_->destroy(w);
  EXPECT_TRUE(quiet());
  desktop_->activate(0x7ffff0);
  EXPECT_TRUE(quiet());

  auto next = desktop_->create(0, 0, 100, 100);
  desktop_->set_title(next, "Still watching");
  desktop_->activate(next);
  auto sample = next_sample();
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->title, "Still watching");
  desktop_->destroy(next);
}

TEST_F(SamplerTest, ReconnectsWhenTheServerComesBack) {
  auto own = XServer::start_on_high_number();
  ASSERT_TRUE(own);
  std::string number = own->number();
  start_sampler(own->display());
  {
    XDesktop desktop(own->display());
    auto w = desktop.create(0, 0, 100, 100);
    desktop.set_title(w, "Before");
    desktop.activate(w);
    auto before = next_sample();
    ASSERT_TRUE(before);
    ASSERT_EQ(before->title, "Before");
  }
  own->stop();
  EXPECT_TRUE(quiet());
  own = XServer::start(number);
  ASSERT_TRUE(own) << "could not restart Xvfb on :" << number;
  XDesktop desktop(own->display());
  auto w = desktop.create(0, 0, 100, 100);
  desktop.set_title(w, "After");
  desktop.activate(w);
  auto sample = next_sample();
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->title, "After");
}

}  // namespace
}  // namespace tamolu::platform
