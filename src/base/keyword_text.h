// The one check every keyword text passes before it is stored, whether it
// comes from a command or from the vendor's keyword list.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/result.h"

namespace tamolu {

// A keyword is a word or a short phrase looked for in window titles,
// addresses and executable names; even a whole address used as a keyword
// stays far below 1 KiB. The matcher's memory and build time grow with the
// keyword's length at every rebuild and every start, so a longer text is
// refused rather than stored (a 1 MB keyword cost hundreds of MB each time).
inline constexpr std::size_t kMaxKeywordBytes = 1024;

inline constexpr const char* kBlankKeywordText = "A keyword must not be empty or blank";
inline constexpr const char* kLongKeywordText = "A keyword must not be longer than 1024 bytes";

// Refuses a text that is empty once blanks (spaces, tabs, line breaks) are
// trimmed, since a blank keyword would match unrelated windows, and a text
// longer than kMaxKeywordBytes. The text itself is stored as given.
Status check_keyword_text(std::string_view text);

}  // namespace tamolu
