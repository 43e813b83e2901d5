#include "data_collection/vendor_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace tamolu::data_collection {

namespace {

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t append_body(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  body->append(data, size * count);
  return size * count;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

std::string VendorClient::address(std::string_view path) const {
  std::string url = options_.base_url;
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (url.empty() || url.back() != '/') url += '/';
  url += path;
  return url;
}

Result<HttpResponse> VendorClient::get(std::string_view path) const { return perform(path, nullptr); }

Result<HttpResponse> VendorClient::post_json(std::string_view path, const std::string& body) const {
  return perform(path, &body);
}

Result<HttpResponse> VendorClient::perform(std::string_view path, const std::string* post_body) const {
  init_curl_once();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return make_error("could not create an HTTP client");
  CURL* c = curl.get();

  const std::string url = address(path);
  HttpResponse response;
  char error_text[CURL_ERROR_SIZE] = {0};
  std::unique_ptr<curl_slist, HeaderListDeleter> headers;

  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  // Threads other than the main one must not get signals from name lookups.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options_.connect_timeout.count()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(options_.timeout.count()));
  // libcurl's default "Accept: */*" stays; no User-Agent is set. The proxy
  // comes from the environment (http_proxy, https_proxy, no_proxy, ...),
  // which libcurl reads itself when no proxy is set here.
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);

  if (post_body) {
    curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/json");
    // No "Expect: 100-continue" round trip for larger bodies.
    if (list) list = curl_slist_append(list, "Expect:");
    if (!list) return make_error("could not create an HTTP client");
    headers.reset(list);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, post_body->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
  }

  CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) {
    std::string text = "error sending request for url (" + url + "): ";
    text += error_text[0] ? error_text : curl_easy_strerror(rc);
    return make_error(std::move(text));
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

}  // namespace tamolu::data_collection
