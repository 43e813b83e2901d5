#include "shell/plugins/minisign.h"

#include <sodium.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace tamolu::shell::plugins {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::optional<std::string> base64_decode(std::string_view text) {
  std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  if (end != text.data() + text.size()) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(out.data()), length);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t at = text.find('\n', start);
    std::string line = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (at == std::string::npos) break;
    start = at + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

Result<MinisignPublicKey> decode_minisign_public_key(std::string_view base64_text) {
  if (!sodium_ready()) return make_error("the signature library failed to start");
  auto file = base64_decode(base64_text);
  if (!file) return make_error("the update-signing public key is not base64 text");
  std::string raw;
  if (file->size() == 42 && file->starts_with("Ed")) {
    raw = *file;  // the key line itself was given
  } else {
    auto lines = lines_of(*file);
    if (lines.size() < 2 || !lines[0].starts_with(kUntrusted))
      return make_error("the update-signing public key is not a minisign public key");
    auto decoded = base64_decode(lines[1]);
    if (!decoded) return make_error("the update-signing public key's key line is not base64 text");
    raw = *decoded;
  }
  if (raw.size() != 42 || raw[0] != 'E' || raw[1] != 'd')
    return make_error("the update-signing public key is not a minisign Ed25519 public key");
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), raw.data() + 2, 8);
  std::memcpy(key.key.data(), raw.data() + 10, 32);
  return key;
}

Result<MinisignSignature> decode_minisign_signature(std::string_view base64_text) {
  if (!sodium_ready()) return make_error("the signature library failed to start");
  auto file = base64_decode(base64_text);
  if (!file) return make_error("the package signature is not base64 text");
  auto lines = lines_of(*file);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
    return make_error("the package signature is not a minisign signature");
  auto raw = base64_decode(lines[1]);
  if (!raw || raw->size() != 74 || (*raw)[0] != 'E' || ((*raw)[1] != 'd' && (*raw)[1] != 'D'))
    return make_error("the package signature is not a minisign Ed25519 signature");
  auto global = base64_decode(lines[3]);
  if (!global || global->size() != 64)
    return make_error("the package signature has no valid trusted-comment signature");
  MinisignSignature sig;
  sig.prehashed = (*raw)[1] == 'D';
  std::memcpy(sig.key_id.data(), raw->data() + 2, 8);
  std::memcpy(sig.signature.data(), raw->data() + 10, 64);
  sig.trusted_comment = lines[2].substr(kTrusted.size());
  std::memcpy(sig.global_signature.data(), global->data(), 64);
  return sig;
}

namespace {

// Checks the signature over `message` (the package, or its digest for the
// prehashed form), then the global signature over the trusted comment.
Status verify_signed(std::string_view message, const MinisignSignature& sig,
                     const MinisignPublicKey& key) {
  if (crypto_sign_verify_detached(sig.signature.data(),
                                  reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), key.key.data()) != 0)
    return make_error("the package signature does not verify with the update-signing key");
  std::string global(reinterpret_cast<const char*>(sig.signature.data()), sig.signature.size());
  global += sig.trusted_comment;
  if (crypto_sign_verify_detached(sig.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(global.data()),
                                  global.size(), key.key.data()) != 0)
    return make_error("the package signature's trusted comment does not verify");
  return {};
}

Status check_signer(const MinisignSignature& sig, const MinisignPublicKey& key) {
  if (!sodium_ready()) return make_error("the signature library failed to start");
  if (sig.key_id != key.key_id)
    return make_error("the package was signed with another key than the update-signing key");
  return {};
}

std::string_view digest_view(const unsigned char (&digest)[crypto_generichash_BYTES_MAX]) {
  return std::string_view(reinterpret_cast<const char*>(digest), sizeof digest);
}

}  // namespace

Status verify_minisign(std::string_view data, const MinisignSignature& sig,
                       const MinisignPublicKey& key) {
  TRY(check_signer(sig, key));
  if (!sig.prehashed) return verify_signed(data, sig, key);
  unsigned char digest[crypto_generichash_BYTES_MAX];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()),
                     data.size(), nullptr, 0);
  return verify_signed(digest_view(digest), sig, key);
}

Status read_in_pieces(int fd, uint64_t size, size_t piece, const std::string& read_error,
                      const std::function<Status(std::string_view)>& take) {
  std::vector<char> buffer(piece);
  for (uint64_t offset = 0; offset < size;) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - offset));
    ssize_t n = ::pread(fd, buffer.data(), want, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return make_error(read_error + std::strerror(errno));
    if (n == 0) return make_error("the downloaded package is shorter than it was");
    TRY(take(std::string_view(buffer.data(), static_cast<size_t>(n))));
    offset += static_cast<uint64_t>(n);
  }
  return {};
}

Status verify_package_file(int fd, uint64_t size, std::string_view signature_base64,
                           std::string_view public_key_base64) {
  TRY_ASSIGN(MinisignPublicKey key, decode_minisign_public_key(public_key_base64));
  TRY_ASSIGN(MinisignSignature sig, decode_minisign_signature(signature_base64));
  TRY(check_signer(sig, key));
  auto read_failed = [] { return make_error(std::string("cannot read the downloaded package: ") + std::strerror(errno)); };
  if (!sig.prehashed) {
    if (size == 0) return verify_signed(std::string_view(), sig, key);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) return read_failed();
    Status s = verify_signed(std::string_view(static_cast<const char*>(map), size), sig, key);
    ::munmap(map, size);
    return s;
  }
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  TRY(read_in_pieces(fd, size, 1 << 16, "cannot read the downloaded package: ",
                     [&](std::string_view piece) -> Status {
                       crypto_generichash_update(
                           &state, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
                       return {};
                     }));
  unsigned char digest[crypto_generichash_BYTES_MAX];
  crypto_generichash_final(&state, digest, sizeof digest);
  return verify_signed(digest_view(digest), sig, key);
}

Status verify_package_signature(std::string_view data, std::string_view signature_base64,
                                std::string_view public_key_base64) {
  TRY_ASSIGN(MinisignPublicKey key, decode_minisign_public_key(public_key_base64));
  TRY_ASSIGN(MinisignSignature sig, decode_minisign_signature(signature_base64));
  return verify_minisign(data, sig, key);
}

}  // namespace tamolu::shell::plugins
