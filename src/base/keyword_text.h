// The one check every keyword text passes before it is stored, whether it
// comes from a command or from the vendor's keyword list, and the same
// blank rule for category names.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/result.h"

namespace tamolu {

// A keyword is a word or a short phrase looked for in window titles,
// addresses and executable names; even a whole address used as a keyword
// stays far below 1 KiB. The matcher's memory and build time grow with the
// keyword's length at every rebuild and every start, many times over the
// text's own size, so a longer text is refused rather than stored.
inline constexpr std::size_t kMaxKeywordBytes = 1024;

inline constexpr const char* kBlankKeywordText = "A keyword must not be empty or blank";
inline constexpr const char* kLongKeywordText = "A keyword must not be longer than 1024 bytes";
inline constexpr const char* kBlankCategoryName = "A category name must not be empty or blank";

// True when nothing but blanks (spaces, tabs, line breaks) is left of the
// text once they are trimmed.
bool is_blank_text(std::string_view text);

// Refuses a text that is empty once blanks (spaces, tabs, line breaks) are
// trimmed, since a blank keyword would match unrelated windows, and a text
// longer than kMaxKeywordBytes. The text itself is stored as given.
Status check_keyword_text(std::string_view text);

// Refuses a category name that is blank by the same rule: it would be shown
// as an empty tile that cannot be told from another. The name itself is
// stored as given.
Status check_category_name(std::string_view name);

}  // namespace tamolu
