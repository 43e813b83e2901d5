// Content types of the embedded front end's files, chosen by file name.
#pragma once

#include <string_view>

namespace tamolu::shell {

// "text/html" for HTML, "text/javascript" for scripts (the web view runs
// module scripts only with a script type), "text/css", "application/json",
// "text/plain", image and font types; anything unknown is
// "application/octet-stream".
std::string_view content_type_for(std::string_view key);

bool is_script_key(std::string_view key);
bool is_html_key(std::string_view key);

}  // namespace tamolu::shell
