#include "base/http_transfer.h"

#include <mutex>

namespace tamolu::http {

Handle new_handle() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return Handle(curl_easy_init());
}

void apply_safe_defaults(CURL* c, const char* url, char* error_text, long connect_timeout_seconds) {
  curl_easy_setopt(c, CURLOPT_URL, url);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  // Threads other than the main one must not get signals from name lookups.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connect_timeout_seconds);
}

namespace {

size_t write_to_sink(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  size_t n = size * count;
  if (n > sink->limit - sink->received) {
    sink->exceeded = true;
    return 0;  // ends the transfer
  }
  if (!sink->write(data, n)) return 0;
  sink->received += n;
  return n;
}

}  // namespace

void set_body_sink(CURL* c, BodySink& sink) {
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limit));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_to_sink);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
}

bool body_too_large(const BodySink& sink, CURLcode code) {
  return sink.exceeded || code == CURLE_FILESIZE_EXCEEDED;
}

std::string body_too_large_text(const std::string& url, size_t limit) {
  constexpr size_t kMiB = size_t{1} << 20;
  std::string size = limit % kMiB == 0 ? std::to_string(limit / kMiB) + " MiB"
                                       : std::to_string(limit) + " bytes";
  return "the answer from " + url + " is larger than " + size;
}

}  // namespace tamolu::http
