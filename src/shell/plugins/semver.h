// Semantic versions (MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD]) and their
// precedence, for telling whether a release is newer than the running one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamolu::shell::plugins {

struct SemVer {
  uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers
};

// Nothing for a text that is not a version. A leading "v" is accepted, as
// release feeds often write one; build metadata is read and ignored.
std::optional<SemVer> parse_semver(std::string_view text);

// <0, 0, >0 by precedence: numbers first, then a pre-release is lower than
// its release, then identifiers left to right (numeric ones by value and
// below alphanumeric ones, which compare as ASCII), then the longer list.
int compare_semver(const SemVer& a, const SemVer& b);

}  // namespace tamolu::shell::plugins
