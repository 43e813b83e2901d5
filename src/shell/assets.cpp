#include "shell/assets.h"

#include <brotli/decode.h>

#include <algorithm>

namespace tamolu::shell {

const AssetEntry* AssetTable::find(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  if (it == entries_.end() || it->key != key) return nullptr;
  return &*it;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string with_leading_slash(std::string path) {
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  return path;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

const AssetEntry* resolve_request(const AssetTable& table, std::string_view request_path) {
  std::string_view trimmed = request_path;
  if (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  std::string path = percent_decode(trimmed);
  if (path.empty()) path = "index.html";
  const std::string tries[] = {with_leading_slash(path), with_leading_slash(path + ".html"),
                               with_leading_slash(path + "/index.html"), "/index.html"};
  for (const auto& key : tries)
    if (const AssetEntry* e = table.find(key)) return e;
  return nullptr;
}

Result<std::string> decode_brotli(const unsigned char* data, size_t size) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return make_error("out of memory decoding an asset");
  std::string out;
  size_t available_in = size;
  const uint8_t* next_in = data;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  char buffer[65536];
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    size_t available_out = sizeof buffer;
    uint8_t* next_out = reinterpret_cast<uint8_t*>(buffer);
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    out.append(buffer, sizeof buffer - available_out);
  }
  std::string error;
  if (result == BROTLI_DECODER_RESULT_ERROR)
    error = BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state));
  else if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
    error = "truncated stream";
  else if (available_in != 0)
    error = "data after the end of the stream";
  BrotliDecoderDestroyInstance(state);
  if (!error.empty()) return make_error("asset cannot be decoded: " + error);
  return out;
}

std::string content_security_policy(const EmbeddedFrontend& frontend,
                                    std::string_view analytics_host) {
  // 'self' admits the embedded scripts themselves (a hash matches only an
  // inline script or one loaded with an integrity attribute, and module
  // imports carry none); the origin serves nothing but the embedded table,
  // whose scripts are exactly the listed ones. Inline scripts run only when
  // their hash is listed.
  std::string scripts = "script-src 'self'";
  for (auto h : frontend.inline_script_hashes) scripts += " " + std::string(h);
  for (auto h : frontend.script_hashes) scripts += " " + std::string(h);
  std::string connect = "connect-src 'self'";
  if (!analytics_host.empty()) connect += " " + std::string(analytics_host);
  return "default-src 'self'; " + scripts + "; style-src 'self' 'unsafe-inline'; " +
         "img-src 'self' data: blob:; font-src 'self' data:; " + connect +
         "; object-src 'none'; base-uri 'self'; form-action 'self'; frame-src 'none'";
}

}  // namespace tamolu::shell
