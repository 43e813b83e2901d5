// When the sampler sends a sample, and which executables are browsers.
// Pure functions, shared by every platform's sampler.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamolu::platform {

// Seconds without input from which the user counts as idle.
inline constexpr uint64_t kIdleThresholdSeconds = 300;

// The sampler's memory between passes: the title of the last window that
// passed the change test (even if that window was then filtered out).
struct SampleMemory {
  std::optional<std::string> last_title;
};

// Decides for one pass whose foreground window has title `title`. A sample
// goes out when the title text differs from the remembered one, or on every
// pass while the user is idle (so the tracker keeps replacing the open span
// and time away is never booked). The remembered title is updated before
// the filters, so after an empty or "Chrome Legacy Window" title the next
// real title is sampled even if it equals the one before it.
bool should_send_sample(SampleMemory& memory, std::string_view title, uint64_t idle_seconds);

// Index of the browser named in an executable path, or nothing. Names, by
// index: Chromium, Opera, Vivaldi, Brave, Edge, Thorium, Firefox, Chrome.
// ASCII case-insensitive, anywhere in the path; when several occur, the one
// whose occurrence ends first decides ("Chromium" before "Chrome").
std::optional<int> browser_index(std::string_view executable_path);

}  // namespace tamolu::platform
