// Checking update packages against the minisign-format signature that the
// release feed carries. Both texts arrive as base64 of the whole minisign
// file (the public key file, the .minisig file), as release tooling writes
// them into configuration and feeds.
//
// A signature passes only when its key id is the public key's, its Ed25519
// signature verifies over the package (or, for the prehashed "ED" form,
// over the package's BLAKE2b-512 digest), and its global signature
// verifies over the signature and the trusted comment.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tamolu::shell::plugins {

struct MinisignPublicKey {
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": the package's BLAKE2b-512 digest is signed
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<uint8_t, 64> global_signature{};
};

// From base64 of the public key file ("untrusted comment: ..." then the
// key line), or from the key line alone.
Result<MinisignPublicKey> decode_minisign_public_key(std::string_view base64_text);

// From base64 of the .minisig file.
Result<MinisignSignature> decode_minisign_signature(std::string_view base64_text);

Status verify_minisign(std::string_view data, const MinisignSignature& signature,
                       const MinisignPublicKey& key);

// Decodes both texts and verifies: the whole check in one call.
Status verify_package_signature(std::string_view data, std::string_view signature_base64,
                                std::string_view public_key_base64);

// Reads the first `size` bytes of the open file `fd` in pieces of at most
// `piece` bytes, handing each to `take`. A failed read answers
// `read_error` followed by the system's text; a file that ends early answers
// "the downloaded package is shorter than it was".
Status read_in_pieces(int fd, uint64_t size, size_t piece, const std::string& read_error,
                      const std::function<Status(std::string_view)>& take);

// The same check over the first `size` bytes of the open file `fd`, read
// in pieces (prehashed form) or mapped (the older whole-message form), so
// the package is never copied into memory.
Status verify_package_file(int fd, uint64_t size, std::string_view signature_base64,
                           std::string_view public_key_base64);

}  // namespace tamolu::shell::plugins
