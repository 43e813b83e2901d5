// The transfer settings every HTTP request of the program shares: TLS
// verification on, only http and https (also after a redirect), at most 10
// redirects, no signals from name lookups on worker threads.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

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

// Where a response body goes, with a bound on its size. A body announced
// as larger is refused before any of it arrives; one that grows past the
// bound ends the transfer at that point, so nothing beyond it is read.
struct BodySink {
  size_t limit;
  // Takes each piece of the body in order; false is a write failure that
  // ends the transfer.
  std::function<bool(const char* data, size_t size)> write;
  size_t received = 0;
  bool exceeded = false;
};

// Sends the body of the transfer on `c` to `sink`, which must outlive it.
void set_body_sink(CURL* c, BodySink& sink);

// Whether the transfer ended because its body passed the sink's bound.
bool body_too_large(const BodySink& sink, CURLcode code);

// "the answer from URL is larger than N MiB" (or "N bytes").
std::string body_too_large_text(const std::string& url, size_t limit);

}  // namespace tamolu::http
