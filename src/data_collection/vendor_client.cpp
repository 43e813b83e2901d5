#include "data_collection/vendor_client.h"

#include <curl/curl.h>

#include <memory>

#include "base/http_transfer.h"

namespace tamolu::data_collection {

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
  http::Handle curl = http::new_handle();
  if (!curl) return make_error("could not create an HTTP client");
  CURL* c = curl.get();

  const std::string url = address(path);
  HttpResponse response;
  char error_text[CURL_ERROR_SIZE] = {0};
  http::HeaderList headers;

  http::apply_safe_defaults(c, url.c_str(), error_text,
                            static_cast<long>(options_.connect_timeout.count()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(options_.timeout.count()));
  // libcurl's default "Accept: */*" stays; no User-Agent is set. The proxy
  // comes from the environment (http_proxy, https_proxy, no_proxy, ...),
  // which libcurl reads itself when no proxy is set here.
  http::BodySink sink{options_.max_body_bytes, [&response](const char* data, size_t size) {
                        response.body.append(data, size);
                        return true;
                      }};
  http::set_body_sink(c, sink);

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
  if (http::body_too_large(sink, rc)) return make_error(http::body_too_large_text(url, sink.limit));
  if (rc != CURLE_OK) {
    std::string text = "error sending request for url (" + url + "): ";
    text += error_text[0] ? error_text : curl_easy_strerror(rc);
    return make_error(std::move(text));
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

}  // namespace tamolu::data_collection
