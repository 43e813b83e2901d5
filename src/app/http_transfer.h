// The transfer settings every HTTP request of the program shares: TLS
// verification on, only http and https (also after a redirect), at most 10
// redirects, no signals from name lookups on worker threads.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace tamolu::http {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Handle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// A new easy handle (curl's global state set up once), or null.
Handle new_handle();

// Applies the shared settings; `error_text` must hold CURL_ERROR_SIZE bytes
// and outlive the transfer.
void apply_safe_defaults(CURL* c, const char* url, char* error_text, long connect_timeout_seconds);

}  // namespace tamolu::http
