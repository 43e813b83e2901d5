#include "shell/software_gl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tamolu::shell {
namespace {

TEST(SoftwareGl, ToldFromTheDevicesAndTheEnvironment) {
  struct Case {
    std::vector<std::string> devices;  // files under the device folder
    const char* always_software;
    bool software;
  };
  for (const Case& c : {
           Case{{}, nullptr, true},
           Case{{"dri/card0"}, nullptr, true},
           Case{{"dri/card0", "dri/renderD128"}, nullptr, false},
           Case{{"nvidiactl", "nvidia0"}, nullptr, false},
           Case{{"dri/renderD128"}, "1", true},
           Case{{"dri/renderD128"}, "true", true},
           Case{{"dri/renderD128"}, "0", false},
           Case{{"dri/renderD128"}, "false", false},
           Case{{"dri/renderD128"}, "", false},
       }) {
    testing::TempDir dev;
    for (const std::string& device : c.devices) {
      std::filesystem::create_directories((dev.path() / device).parent_path());
      std::ofstream(dev.path() / device).put('\0');
    }
    std::string what = "devices:";
    for (const std::string& device : c.devices) what += " " + device;
    what += std::string(", LIBGL_ALWAYS_SOFTWARE=") + (c.always_software ? c.always_software : "(unset)");
    EXPECT_EQ(renders_in_software(c.always_software, dev.path()), c.software) << what;
  }
}

using testing::ScopedEnv;

std::optional<std::string> text(const char* value) {
  return value ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> env(const char* name) { return text(std::getenv(name)); }

// Paints on the processor only where GL is software and the user chose
// nothing; a user's own value is kept. Nothing else of the environment is
// touched: the web view's processes allocate as WebKit chooses, and a
// user's Malloc or GLIBC_TUNABLES reaches them as it was.
TEST(SoftwareGl, PaintsOnTheProcessorOnlyWhereGlIsSoftwareAndTheUserChoseNothing) {
  struct Case {
    bool card;
    const char* always_software;
    const char* own;       // WEBKIT_SKIA_ENABLE_CPU_RENDERING before
    const char* expected;  // WEBKIT_SKIA_ENABLE_CPU_RENDERING after
  };
  for (const Case& c : {
           Case{false, nullptr, nullptr, "1"},
           Case{false, nullptr, "0", "0"},
           Case{true, nullptr, nullptr, nullptr},
           Case{true, nullptr, "1", "1"},
           Case{true, "1", nullptr, "1"},
       }) {
    testing::TempDir dev;
    if (c.card) {
      std::filesystem::create_directories(dev.path() / "dri");
      std::ofstream(dev.path() / "dri/renderD128").put('\0');
    }
    ScopedEnv software("LIBGL_ALWAYS_SOFTWARE", c.always_software);
    ScopedEnv own("WEBKIT_SKIA_ENABLE_CPU_RENDERING", c.own);
    ScopedEnv malloc("Malloc", "0");
    ScopedEnv tunables("GLIBC_TUNABLES", nullptr);
    paint_on_cpu_where_gl_is_software(dev.path());
    std::string what = std::string("card: ") + (c.card ? "yes" : "no") + ", LIBGL_ALWAYS_SOFTWARE=" +
                       (c.always_software ? c.always_software : "(unset)") +
                       ", own setting: " + (c.own ? c.own : "(unset)");
    EXPECT_EQ(env("WEBKIT_SKIA_ENABLE_CPU_RENDERING"), text(c.expected)) << what;
    EXPECT_EQ(env("Malloc"), "0") << what;
    EXPECT_EQ(env("GLIBC_TUNABLES"), std::nullopt) << what;
  }
}

// A program started from here (a browser for a link) gets the user's
// environment: not what was set for the web view, all of the user's own.
TEST(SoftwareGl, ProgramsStartedFromHereDoNotTakeTheWebViewsSettings) {
  struct Case {
    const char* own;       // WEBKIT_SKIA_ENABLE_CPU_RENDERING before
    const char* launched;  // what a started program is given
  };
  for (const Case& c : {Case{nullptr, nullptr}, Case{"1", "1"}, Case{"0", "0"}}) {
    testing::TempDir dev;
    ScopedEnv software("LIBGL_ALWAYS_SOFTWARE", nullptr);
    ScopedEnv own("WEBKIT_SKIA_ENABLE_CPU_RENDERING", c.own);
    ScopedEnv users("TAMOLU_TEST_USERS_OWN", "kept");
    paint_on_cpu_where_gl_is_software(dev.path());
    ASSERT_EQ(env("WEBKIT_SKIA_ENABLE_CPU_RENDERING"), text(c.own ? c.own : "1"));

    GAppLaunchContext* context = g_app_launch_context_new();
    leave_out_web_view_settings(context);
    gchar** environment = g_app_launch_context_get_environment(context);
    const auto value = [&](const char* name) { return text(g_environ_getenv(environment, name)); };
    std::string what = std::string("own setting: ") + (c.own ? c.own : "(unset)");
    EXPECT_EQ(value("WEBKIT_SKIA_ENABLE_CPU_RENDERING"), text(c.launched)) << what;
    EXPECT_EQ(value("TAMOLU_TEST_USERS_OWN"), "kept") << what;
    g_strfreev(environment);
    g_object_unref(context);
  }
}

}  // namespace
}  // namespace tamolu::shell
