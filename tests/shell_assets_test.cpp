// Serving the embedded front end: request paths to keys, content types, the
// fallback, Brotli decoding, and the script hashes behind the policy.
#include <glib.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/assets.h"
#include "shell/content_type.h"

namespace tamolu::shell {
namespace {

// A Brotli stream holding `data` as stored (uncompressed) meta-blocks, the
// form the front end's fonts and icon take.
std::string stored_stream(const std::string& data) {
  std::string out;
  uint64_t bits = 0;
  int count = 0;
  auto put = [&](uint64_t value, int n) {
    bits |= value << count;
    count += n;
    while (count >= 8) {
      out.push_back(static_cast<char>(bits & 0xff));
      bits >>= 8;
      count -= 8;
    }
  };
  auto flush = [&] {
    if (count > 0) put(0, 8 - count);
  };
  put(0, 1);  // WBITS = 16
  for (size_t at = 0; at < data.size(); at += 65536) {
    size_t len = std::min<size_t>(65536, data.size() - at);
    put(0, 1);        // ISLAST
    put(0, 2);        // MNIBBLES = 4
    put(len - 1, 16);  // MLEN - 1
    put(1, 1);        // ISUNCOMPRESSED
    flush();
    out.append(data, at, len);
  }
  put(1, 1);  // ISLAST
  put(1, 1);  // ISLASTEMPTY
  flush();
  return out;
}

struct Fixture {
  std::vector<std::string> keys, blobs;
  std::vector<AssetEntry> entries;

  explicit Fixture(std::vector<std::pair<std::string, std::string>> files) {
    std::sort(files.begin(), files.end());
    for (auto& [k, v] : files) {
      keys.push_back(k);
      blobs.push_back(stored_stream(v));
    }
    for (size_t i = 0; i < keys.size(); ++i)
      entries.push_back({keys[i], reinterpret_cast<const unsigned char*>(blobs[i].data()),
                         blobs[i].size(), content_type_for(keys[i])});
  }
  AssetTable table() const { return AssetTable(entries); }
};

const Fixture& site() {
  static const Fixture f({
      {"/index.html", "root shell"},
      {"/categories.html", "route shell"},
      {"/keywords.html", "route shell"},
      {"/reports.html", "route shell"},
      {"/settings.html", "route shell"},
      {"/macos/accessibility.html", "accessibility shell"},
      {"/docs/index.html", "folder index"},
      {"/my page.html", "a page with a blank"},
      {"/favicon.png", "png"},
      {"/robots.txt", "User-agent: *"},
      {"/_app/version.json", "{\"version\":\"1\"}"},
      {"/_app/immutable/entry/start.1a2b3c4d.js", "export {}"},
      {"/_app/immutable/assets/0.1a2b3c4d.css", "body{}"},
  });
  return f;
}

TEST(ShellAssetsTest, RequestPathsFindTheirKeys) {
  const struct {
    const char* path;
    const char* key;
  } cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/categories", "/categories.html"},
      {"/categories/", "/categories.html"},  // one trailing "/" goes first
      {"/keywords", "/keywords.html"},
      {"/reports", "/reports.html"},
      {"/settings", "/settings.html"},
      {"/macos/accessibility", "/macos/accessibility.html"},
      {"/categories/5", "/index.html"},  // details pages live in the root shell
      {"/keywords/12", "/index.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/favicon.png", "/favicon.png"},
      {"favicon.png", "/favicon.png"},  // a leading "/" is added
      {"/robots.txt", "/robots.txt"},
      {"/_app/version.json", "/_app/version.json"},
      {"/_app/immutable/entry/start.1a2b3c4d.js", "/_app/immutable/entry/start.1a2b3c4d.js"},
      {"/_app/immutable/chunks/missing.00000000.js", "/index.html"},
      {"/no/such/page", "/index.html"},
      {"/my%20page", "/my page.html"},  // percent-decoded
      {"/categories%2F", "/index.html"},  // a decoded "/" is not trimmed
      {"/bad%zzescape", "/index.html"},
      {"//", "/index.html"},
  };
  for (const auto& c : cases) {
    const AssetEntry* e = resolve_request(site().table(), c.path);
    ASSERT_NE(e, nullptr) << c.path;
    EXPECT_EQ(e->key, c.key) << c.path;
  }
}

TEST(ShellAssetsTest, WithoutIndexUnknownPathsFindNothing) {
  Fixture f(std::vector<std::pair<std::string, std::string>>{{"/app.js", "x"}});
  EXPECT_EQ(resolve_request(f.table(), "/nothing"), nullptr);
  EXPECT_NE(resolve_request(f.table(), "/app.js"), nullptr);
}

TEST(ShellAssetsTest, ContentTypesByKind) {
  const struct {
    const char* key;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html"},
      {"/_app/immutable/nodes/0.1a2b3c4d.js", "text/javascript"},
      {"/_app/immutable/assets/0.1a2b3c4d.css", "text/css"},
      {"/_app/version.json", "application/json"},
      {"/robots.txt", "text/plain"},
      {"/favicon.png", "image/png"},
      {"/_app/immutable/assets/inter-latin-400-normal.1a2b3c4d.woff2", "font/woff2"},
      {"/_app/immutable/assets/inter-latin-400-normal.1a2b3c4d.woff", "font/woff"},
      {"/FAVICON.PNG", "image/png"},
      {"/no-extension", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.key), c.type) << c.key;
}

TEST(ShellAssetsTest, PercentDecoding) {
  EXPECT_EQ(percent_decode("/a%20b%2Fc"), "/a b/c");
  EXPECT_EQ(percent_decode("%41%6a"), "Aj");
  EXPECT_EQ(percent_decode("/100%"), "/100%");
  EXPECT_EQ(percent_decode("/%4"), "/%4");
  EXPECT_EQ(percent_decode("/%G0"), "/%G0");
}

TEST(ShellAssetsTest, BrotliStreams) {
  std::string big(200000, 'x');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  for (const std::string& data : {std::string(), std::string("hello"), big}) {
    std::string stream = stored_stream(data);
    auto decoded = decode_brotli(reinterpret_cast<const unsigned char*>(stream.data()), stream.size());
    ASSERT_TRUE(decoded) << decoded.error_text();
    EXPECT_EQ(*decoded, data);
  }
  // A file of one stored meta-block is exactly 4 bytes shorter than its stream.
  EXPECT_EQ(stored_stream(std::string(1571, 'p')).size(), 1575u);

  std::string stream = stored_stream("hello world");
  auto truncated = decode_brotli(reinterpret_cast<const unsigned char*>(stream.data()), stream.size() - 3);
  EXPECT_FALSE(truncated);
  std::string extra = stream + "junk";
  EXPECT_FALSE(decode_brotli(reinterpret_cast<const unsigned char*>(extra.data()), extra.size()));
  std::string garbage = "\xff\xff\xff\xff";
  EXPECT_FALSE(decode_brotli(reinterpret_cast<const unsigned char*>(garbage.data()), garbage.size()));
}

std::string sha256_source(const std::string& data) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(data.data()), static_cast<gssize>(data.size()));
  guint8 digest[32];
  gsize len = sizeof digest;
  g_checksum_get_digest(sum, digest, &len);
  g_checksum_free(sum);
  gchar* b64 = g_base64_encode(digest, len);
  std::string out = std::string("'sha256-") + b64 + "'";
  g_free(b64);
  return out;
}

// The table compiled into the program: every entry decodes and carries its
// kind's type, and the hash list names exactly its scripts.
TEST(ShellAssetsTest, EmbeddedTableAndScriptHashes) {
  const EmbeddedFrontend& frontend = embedded_frontend();
  ASSERT_NE(frontend.assets.find("/index.html"), nullptr);
  std::multiset<std::string> expected;
  std::string previous;
  for (const AssetEntry& e : frontend.assets.entries()) {
    EXPECT_LT(previous, std::string(e.key)) << "keys are sorted and unique";
    previous = std::string(e.key);
    EXPECT_EQ(e.content_type, content_type_for(e.key)) << e.key;
    auto body = decode_brotli(e.data, e.size);
    ASSERT_TRUE(body) << e.key << ": " << body.error_text();
    if (is_script_key(e.key)) expected.insert(sha256_source(*body));
  }
  std::multiset<std::string> listed(frontend.script_hashes.begin(), frontend.script_hashes.end());
  EXPECT_EQ(listed, expected);
  for (auto h : frontend.script_hashes) EXPECT_EQ(h.size(), 53u) << h;

  std::string csp = content_security_policy(frontend, "");
  std::string scripts = csp.substr(csp.find("script-src"));
  scripts = scripts.substr(0, scripts.find(';'));
  EXPECT_EQ(scripts.find("unsafe"), std::string::npos) << scripts;
  EXPECT_NE(scripts.find("'self'"), std::string::npos);
  for (auto h : frontend.script_hashes) EXPECT_NE(scripts.find(h), std::string::npos) << h;
  for (auto h : frontend.inline_script_hashes) EXPECT_NE(scripts.find(h), std::string::npos) << h;
  EXPECT_NE(csp.find("frame-src 'none'"), std::string::npos);
  EXPECT_NE(content_security_policy(frontend, "https://stats.example").find(
                "connect-src 'self' https://stats.example"),
            std::string::npos);
}

TEST(ShellAssetsTest, PolicyAdmitsInlineScriptsByHashOnly) {
  static const std::string_view inline_hashes[] = {"'sha256-AAAA'"};
  EmbeddedFrontend f{site().table(), {}, inline_hashes};
  std::string csp = content_security_policy(f, "");
  EXPECT_NE(csp.find("script-src 'self' 'sha256-AAAA';"), std::string::npos) << csp;
}

}  // namespace
}  // namespace tamolu::shell
