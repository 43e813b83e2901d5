// Version precedence for the updater: only a strictly newer release is
// offered over the installed "0.17.26".
#include <gtest/gtest.h>

#include "shell/plugins/semver.h"

namespace tamolu::shell::plugins {
namespace {

int compare(const char* a, const char* b) {
  auto x = parse_semver(a), y = parse_semver(b);
  EXPECT_TRUE(x && y) << a << " / " << b;
  if (!x || !y) return 99;
  return compare_semver(*x, *y);
}

TEST(SemVer, PrecedenceTable) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"0.17.26", "0.17.26", 0},
      {"0.17.27", "0.17.26", 1},
      {"0.18.0", "0.17.26", 1},
      {"1.0.0", "0.17.26", 1},
      {"0.17.25", "0.17.26", -1},
      {"0.9.99", "0.17.26", -1},    // numeric, not textual
      {"0.17.100", "0.17.26", 1},
      {"v0.17.27", "0.17.26", 1},  // a leading v is read
      {"0.17.26+build.5", "0.17.26", 0},
      {"0.17.27-beta.1", "0.17.26", 1},
      {"0.17.26-rc.1", "0.17.26", -1},  // a pre-release is below its release
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
      {"1.0.0-alpha.beta", "1.0.0-beta", -1},
      {"1.0.0-beta", "1.0.0-beta.2", -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},
      {"1.0.0-beta.11", "1.0.0-rc.1", -1},
      {"1.0.0-rc.1", "1.0.0", -1},
      {"18446744073709551615.0.0", "18446744073709551614.9.9", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(compare(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST(SemVer, RejectsTextsThatAreNotVersions) {
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.3-", "1.2.3-01",
                          "1.2.3-a..b", "1.2.3+", "1.2.3-a_b", "a.b.c", "1.2.-3", " 1.2.3",
                          "18446744073709551616.0.0", "latest"})
    EXPECT_FALSE(parse_semver(bad)) << bad;
}

}  // namespace
}  // namespace tamolu::shell::plugins
