// The nesting bound for JSON texts that come from outside (the page's
// calls, the test host's lines, the vendor's bodies, the release feed).
// The JSON library builds, copies and writes values recursively, so a text
// nested some ten thousand levels deep overflows the stack; every such text
// is checked with this cheap scan before it is parsed.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/result.h"

namespace tamolu {

// Far deeper than any call, body or feed of ours (they nest a few levels).
inline constexpr std::size_t kMaxJsonDepth = 64;

// Fails when arrays and objects in `text` nest deeper than `max_depth`.
// Brackets inside strings do not count; the text need not be valid JSON
// (the parser reports that afterwards).
Status check_json_depth(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

}  // namespace tamolu
