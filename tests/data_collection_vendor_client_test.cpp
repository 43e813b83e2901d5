#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "data_collection/vendor_client.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace tamolu::data_collection {
namespace {

using testing::HttpTestServer;
using Response = HttpTestServer::Response;
using Request = HttpTestServer::Request;
using testing::ScopedEnv;

ClientOptions options_for(const std::string& base) {
  ClientOptions o;
  o.base_url = base;
  o.connect_timeout = std::chrono::seconds(10);
  o.timeout = std::chrono::seconds(30);
  return o;
}

class VendorClientTest : public ::testing::Test {
 protected:
  ScopedEnv no_proxy{"no_proxy", "127.0.0.1,localhost"};
  ScopedEnv no_proxy_upper{"NO_PROXY", "127.0.0.1,localhost"};
};

TEST_F(VendorClientTest, AddressesJoinWithOneSlash) {
  for (const char* base : {"https://api.example/v1", "https://api.example/v1/"}) {
    VendorClient client(options_for(base));
    EXPECT_EQ(client.address(kKeywordListPath), "https://api.example/v1/keywords.json");
    EXPECT_EQ(client.address(kKeywordSubmitPath), "https://api.example/v1/keywords/submit");
    EXPECT_EQ(client.address(kDataCollectPath), "https://api.example/v1/data/collect");
  }
}

TEST_F(VendorClientTest, PostSendsTheBodyAsJsonWithNoOtherHeaders) {
  HttpTestServer server([](const Request&) { return Response{201, "ignored"}; });
  VendorClient client(options_for(server.base_url()));
  // Larger than libcurl's "Expect: 100-continue" threshold.
  std::string body = "[" + std::string(4096, ' ') + "]";
  auto r = client.post_json(kDataCollectPath, body);
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r->status, 201);
  auto req = server.requests().at(0);
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.body, body);
  EXPECT_EQ(req.header("content-type"), "application/json");
  EXPECT_EQ(req.header("accept"), "*/*");
  EXPECT_FALSE(req.has_header("expect"));
  EXPECT_FALSE(req.has_header("user-agent"));
}

TEST_F(VendorClientTest, FollowsAtMostTenRedirects) {
  HttpTestServer server([](const Request& r) {
    // /keywords.json -> /r/1 -> ... ; /r/N redirects on while N < limit.
    const std::string& p = r.path;
    int n = p == "/keywords.json" ? 0 : std::stoi(p.substr(p.rfind('/') + 1));
    int limit = 10;
    if (p.rfind("/loop/", 0) == 0) limit = 1000;
    std::string prefix = p.rfind("/loop/", 0) == 0 ? "/loop/" : "/r/";
    if (n < limit) return Response{302, "", false, {{"Location", prefix + std::to_string(n + 1)}}};
    return Response{200, "{\"arrived\": true}"};
  });
  VendorClient client(options_for(server.base_url()));
  auto ten = client.get(kKeywordListPath);
  ASSERT_TRUE(ten.ok()) << ten.error_text();
  EXPECT_EQ(ten->status, 200);
  EXPECT_EQ(ten->body, "{\"arrived\": true}");

  auto endless = client.get("loop/0");
  EXPECT_FALSE(endless.ok());
}

TEST_F(VendorClientTest, UsesTheProxyFromTheEnvironment) {
  HttpTestServer proxy([](const Request&) { return Response{200, "{}"}; });
  ScopedEnv http_proxy("http_proxy", proxy.base_url().c_str());
  ScopedEnv clear_no_proxy("no_proxy", nullptr);
  ScopedEnv clear_no_proxy_upper("NO_PROXY", nullptr);
  VendorClient client(options_for("http://vendor.invalid/api/"));
  auto r = client.get(kKeywordListPath);
  ASSERT_TRUE(r.ok()) << r.error_text();
  // A proxied request names the whole address.
  EXPECT_EQ(proxy.requests().at(0).path, "http://vendor.invalid/api/keywords.json");
}

TEST_F(VendorClientTest, TransportFailuresAreErrors) {
  // No listener on port 1; an https address the local server cannot serve.
  VendorClient refused(options_for("http://127.0.0.1:1/"));
  auto r = refused.get(kKeywordListPath);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error_text().find("http://127.0.0.1:1/keywords.json"), std::string::npos) << r.error_text();

  HttpTestServer plain([](const Request&) { return Response{200, "{}"}; });
  VendorClient tls(options_for("https://127.0.0.1:" + std::to_string(plain.port()) + "/"));
  EXPECT_FALSE(tls.get(kKeywordListPath).ok());

  VendorClient other_scheme(options_for("file:///etc/"));
  EXPECT_FALSE(other_scheme.get("passwd").ok());
}

TEST_F(VendorClientTest, BodiesPastTheBoundAreRefusedWithoutBeingRead) {
  constexpr size_t kBound = 1 << 20;
  struct Case {
    const char* what;
    uint64_t size;
    bool close_delimited;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"exactly the bound", kBound, false, true},
      {"the bound, ended by the connection", kBound, true, true},
      {"one byte past it", kBound + 1, false, false},
      {"one byte past it, ended by the connection", kBound + 1, true, false},
      // Far larger than any answer: announced, or sent until someone stops.
      {"16 GiB announced", uint64_t{16} << 30, false, false},
      {"16 GiB streamed", uint64_t{16} << 30, true, false},
  };
  for (const auto& c : cases) {
    HttpTestServer server([&](const Request&) {
      Response r{200, ""};
      r.filler_bytes = c.size;
      r.close_delimited = c.close_delimited;
      return r;
    });
    ClientOptions o = options_for(server.base_url());
    o.max_body_bytes = kBound;
    auto r = VendorClient(o).get(kKeywordListPath);
    if (c.accepted) {
      ASSERT_TRUE(r.ok()) << c.what << ": " << r.error_text();
      EXPECT_EQ(r->body.size(), c.size) << c.what;
      continue;
    }
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error_text(), "the answer from " + server.base_url() + "keywords.json is larger than 1 MiB")
        << c.what;
    // The transfer ended at the bound: the server could send little more
    // than what the sockets buffer.
    EXPECT_LT(server.last_bytes_sent(), uint64_t{64} << 20) << c.what;
  }
  EXPECT_GE(ClientOptions{}.max_body_bytes, size_t{16} << 20);
}

}  // namespace
}  // namespace tamolu::data_collection
