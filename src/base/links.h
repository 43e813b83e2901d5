// The one rule for links that leave the program for the desktop's default
// handler (the open_url command, the page's shell plugin, links the page
// opens): web and mail addresses only, in a form no handler can misread.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace tamolu {

inline constexpr const char* kLinkRefused = "Only http, https and mailto links can be opened";
inline constexpr const char* kLinkControlCharacters =
    "A link with control characters (a line break, a tab, a NUL byte) cannot be opened";

// Answers the link to hand to the handler, or the refusal text:
// - http and https addresses (with "//") and mailto addresses only: any
//   other scheme or plain text could start a local program with text from
//   a recorded title or address;
// - no control character anywhere (bytes below 0x20 and 0x7f): the handler
//   receives a C string, cut at a NUL, and a line break or a tab can split
//   one argument into two in a launcher;
// - a mailto address keeps its recipients and only the header fields to,
//   cc, bcc, subject and body (names compared without regard to case and
//   percent-encoding); any other field, such as "attach", which some mail
//   programs take as a local file to attach, is left out. Web addresses
//   are passed on as given.
Result<std::string> openable_link(std::string_view url);

}  // namespace tamolu
