// The tamolu:// scheme: every request of the page is answered from the
// embedded front end, HTML with the content security policy. Main thread
// only (WebKit calls the handler there); the address tests are pure and may
// run on any thread.
#pragma once

#include <webkit2/webkit2.h>

namespace tamolu::shell {

inline constexpr const char* kScheme = "tamolu";
inline constexpr const char* kRootUri = "tamolu://localhost/";

// Registers the scheme's handler on `context`, secure and CORS-enabled.
void register_scheme(WebKitWebContext* context);

// True for tamolu://localhost/ and every address below it.
bool is_frontend_uri(const char* uri);

}  // namespace tamolu::shell
