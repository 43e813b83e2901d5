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

// Sets or clears a variable for one case and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SoftwareGl, PaintsOnTheProcessorOnlyWhereGlIsSoftwareAndTheUserChoseNothing) {
  struct Case {
    bool card;
    const char* always_software;
    const char* own;       // WEBKIT_SKIA_ENABLE_CPU_RENDERING before
    const char* expected;  // and after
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
    paint_on_cpu_where_gl_is_software(dev.path());
    const char* now = std::getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING");
    EXPECT_EQ(now ? std::optional<std::string>(now) : std::nullopt,
              c.expected ? std::optional<std::string>(c.expected) : std::nullopt)
        << "card: " << c.card << ", LIBGL_ALWAYS_SOFTWARE=" << (c.always_software ? c.always_software : "(unset)")
        << ", own setting: " << (c.own ? c.own : "(unset)");
  }
}

}  // namespace
}  // namespace tamolu::shell
