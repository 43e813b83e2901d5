#include "shell/software_gl.h"

#include <gtest/gtest.h>

#include <fstream>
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

}  // namespace
}  // namespace tamolu::shell
