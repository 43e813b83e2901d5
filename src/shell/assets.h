// The embedded front end: a read-only table from key ("/index.html",
// "/_app/immutable/...") to the asset's bytes as one Brotli stream, the
// content type of each, and the hashes of its scripts. The table is
// generated at build time from the front end's build folder.
//
// Everything here is pure (no GTK), so serving can be tested on its own.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tamolu::shell {

struct AssetEntry {
  std::string_view key;
  const unsigned char* data;  // one Brotli stream
  size_t size;
  std::string_view content_type;
};

// Entries sorted by key (byte order), searched by exact key.
class AssetTable {
 public:
  AssetTable() = default;
  explicit AssetTable(std::span<const AssetEntry> sorted_entries) : entries_(sorted_entries) {}

  const AssetEntry* find(std::string_view key) const;
  std::span<const AssetEntry> entries() const { return entries_; }

 private:
  std::span<const AssetEntry> entries_;
};

struct EmbeddedFrontend {
  AssetTable assets;
  // "'sha256-BASE64'" of every script asset, as served (decompressed).
  std::span<const std::string_view> script_hashes;
  // The same for the inline scripts inside the HTML files (the start-up
  // script of each page shell), which the policy must admit as well.
  std::span<const std::string_view> inline_script_hashes;
};

// The table compiled into this program.
const EmbeddedFrontend& embedded_frontend();

// The raw PNG images for the tray (1024 px) and the window (32 px).
std::span<const unsigned char> tray_icon_png();
std::span<const unsigned char> window_icon_png();

// Percent-decodes a path; malformed escapes are kept as they are.
std::string percent_decode(std::string_view text);

// The asset that answers a request path: one trailing "/" removed, the path
// percent-decoded, the empty path taken as "index.html", then the first
// existing key of: the path, path + ".html", path + "/index.html",
// "index.html" (each with a leading "/"). Null only when the table has no
// "/index.html" either.
const AssetEntry* resolve_request(const AssetTable& table, std::string_view request_path);

// Decodes one whole Brotli stream.
Result<std::string> decode_brotli(const unsigned char* data, size_t size);

// The content-security policy sent with every HTML answer: scripts only
// from the embedded table and inline scripts only by their listed hash,
// everything else from the page's own origin (plus the analytics host for
// page-view requests, when one is configured).
std::string content_security_policy(const EmbeddedFrontend& frontend,
                                    std::string_view analytics_host);

}  // namespace tamolu::shell
