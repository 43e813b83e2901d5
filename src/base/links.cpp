#include "base/links.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace tamolu {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding of a field name; a broken escape is kept as it is.
std::string decoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool is_standard_mail_field(std::string_view field) {
  std::string name = lower(decoded(field.substr(0, field.find('='))));
  for (const char* kept : {"to", "cc", "bcc", "subject", "body"})
    if (name == kept) return true;
  return false;
}

// "mailto:" + recipients + the standard fields, in their order.
std::string mail_link(std::string_view rest) {
  // RFC 6068 has no fragment: a '#' ends what any handler should read.
  rest = rest.substr(0, rest.find('#'));
  size_t question = rest.find('?');
  std::string out = "mailto:" + std::string(rest.substr(0, question));
  if (question == std::string_view::npos) return out;
  std::string_view fields = rest.substr(question + 1);
  std::vector<std::string_view> kept;
  while (!fields.empty()) {
    size_t amp = fields.find('&');
    std::string_view field = fields.substr(0, amp);
    if (!field.empty() && is_standard_mail_field(field)) kept.push_back(field);
    if (amp == std::string_view::npos) break;
    fields.remove_prefix(amp + 1);
  }
  for (size_t i = 0; i < kept.size(); ++i) {
    out += i == 0 ? '?' : '&';
    out += kept[i];
  }
  return out;
}

}  // namespace

Result<std::string> openable_link(std::string_view url) {
  for (char c : url) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return make_error(kLinkControlCharacters, ErrorKind::kInvalid);
  }
  size_t colon = url.find(':');
  if (colon == std::string_view::npos) return make_error(kLinkRefused, ErrorKind::kInvalid);
  std::string scheme = lower(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    if (rest.size() > 2 && rest.compare(0, 2, "//") == 0) return std::string(url);
    return make_error(kLinkRefused, ErrorKind::kInvalid);
  }
  if (scheme == "mailto" && !rest.empty()) return mail_link(rest);
  return make_error(kLinkRefused, ErrorKind::kInvalid);
}

}  // namespace tamolu
