#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "app/app.h"
#include "data_collection/keyword_sync.h"
#include "data_collection/vendor_threads.h"
#include "matcher/matcher.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace tamolu::data_collection {
namespace {

using testing::exec_or_fail;
using testing::HttpTestServer;
using testing::query_int;
using Response = HttpTestServer::Response;
using Request = HttpTestServer::Request;

// A vendor whose list and submission answers the test sets.
struct Vendor {
  std::mutex mutex;
  Response list{200, "{}"};
  Response submit{200, ""};
  HttpTestServer server{[this](const Request& r) {
    std::lock_guard<std::mutex> lock(mutex);
    if (r.method == "GET" && r.path == "/keywords.json") return list;
    if (r.method == "POST" && r.path == "/keywords/submit") return submit;
    return Response{404, "not found"};
  }};
  void set(Response l, Response s) {
    std::lock_guard<std::mutex> lock(mutex);
    list = std::move(l);
    submit = std::move(s);
  }
  std::vector<Request> posts() {
    std::vector<Request> out;
    for (auto& r : server.requests())
      if (r.method == "POST") out.push_back(r);
    return out;
  }
};

class KeywordSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Requests to the local server must never go through a proxy.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  }

  ClientOptions options() {
    ClientOptions o;
    o.base_url = vendor.server.base_url();
    o.connect_timeout = std::chrono::seconds(10);
    o.timeout = std::chrono::seconds(60);
    return o;
  }
  db::Connection& conn() { return t.unlocked_connection(); }
  int64_t count(const std::string& sql) { return query_int(conn(), sql); }
  void mark_all_submitted() { exec_or_fail(conn(), "UPDATE keywords SET submitted = TRUE;"); }
  Result<SyncPassReport> pass() { return sync_pass(*t.app, VendorClient(options())); }
  bool in_matcher(const std::string& folded) {
    auto map = t.app->state->keyword_entries.read();
    return map->count(folded) > 0;
  }

  testing::TestApp t;
  Vendor vendor;
};

TEST_F(KeywordSyncTest, FirstPassSendsTheSeededCatalogueAndMarksIt) {
  const int64_t seeded = count("SELECT COUNT(*) FROM keywords");
  ASSERT_GT(seeded, 0);
  ASSERT_EQ(count("SELECT COUNT(*) FROM keywords WHERE submitted"), 0);

  auto r = pass();
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r->imported, 0);
  EXPECT_EQ(r->sent, seeded);
  EXPECT_EQ(r->marked, seeded);
  EXPECT_TRUE(r->rebuilt);
  EXPECT_EQ(count("SELECT COUNT(*) FROM keywords WHERE NOT submitted"), 0);

  auto requests = vendor.server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/keywords.json");
  EXPECT_EQ(requests[0].header("accept"), "*/*");
  EXPECT_FALSE(requests[0].has_header("user-agent"));
  EXPECT_EQ(requests[1].path, "/keywords/submit");
  EXPECT_EQ(requests[1].header("content-type"), "application/json");
  EXPECT_FALSE(requests[1].has_header("user-agent"));
  auto body = nlohmann::json::parse(requests[1].body);
  EXPECT_EQ(body.size(), static_cast<size_t>(seeded));

  // Nothing left to send: one download, no submission, no rebuild.
  auto again = pass();
  ASSERT_TRUE(again.ok()) << again.error_text();
  EXPECT_EQ(again->sent, 0);
  EXPECT_FALSE(again->rebuilt);
  EXPECT_EQ(vendor.server.request_count(), 3u);
}

TEST_F(KeywordSyncTest, ImportsWellVotedKeywordsWithTheirCategories) {
  exec_or_fail(conn(),
               "INSERT INTO keywords(keyword, submitted) VALUES('GitHub', TRUE);"
               "INSERT INTO keywords(keyword, is_disabled, submitted) VALUES('Disabled One', TRUE, TRUE);"
               "INSERT INTO categories(name) VALUES('Existing');");
  mark_all_submitted();
  ASSERT_TRUE(matcher::rebuild_matcher(*t.app).ok());
  vendor.set({200, R"({
      "Votes222": [2, 2, 2, true, true, true, ["Existing"]],
      "Votes330": [3, 3, 0, true, false, true, ["Existing", "Brand New"]],
      "Votes003": [0, 0, 3, false, true, false, ["Brand New"]],
      "Votes515": [5, 1, 5, true, true, true, []],
      "Votes412": {"productive_votes": 4, "unproductive_votes": 1, "neutral_votes": 2,
                   "check_in_title": true, "check_in_url": true, "check_in_executable_name": false,
                   "categories": ["Existing"]},
      "Negative": [-9, -9, 2, true, true, true, []],
      "github": [9, 0, 0, true, true, true, ["Existing"]],
      "Github": [9, 0, 0, true, true, true, []],
      "Disabled One": [9, 0, 0, true, true, true, ["Existing"]]
  })"},
             {200, ""});

  auto r = pass();
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r->imported, 5);  // 330, 003, 515, 412 and "Github"

  struct Expected {
    const char* keyword;
    std::optional<bool> productive;
    int title, url, exe;
    std::set<std::string> categories;
  };
  const Expected expected[] = {
      {"Votes330", false, 1, 0, 1, {"Existing", "Brand New"}},
      {"Votes003", std::nullopt, 0, 1, 0, {"Brand New"}},
      {"Votes515", std::nullopt, 1, 1, 1, {}},
      {"Votes412", true, 1, 1, 0, {"Existing"}},
      {"Github", true, 1, 1, 1, {}},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.keyword);
    auto row = db::query_row(
        conn(),
        "SELECT id, is_productive, check_in_title, check_in_url, check_in_executable_name, "
        "is_disabled FROM keywords WHERE keyword = ?1",
        [](db::Statement& s) -> Result<std::vector<std::optional<int64_t>>> {
          std::vector<std::optional<int64_t>> v;
          for (int i = 0; i < 6; ++i) v.push_back(*s.get_opt_int64(i));
          return v;
        },
        std::string(e.keyword));
    ASSERT_TRUE(row.ok()) << row.error_text();
    const auto& v = *row;
    EXPECT_EQ(v[1].has_value(), e.productive.has_value());
    if (e.productive) {
      EXPECT_EQ(*v[1], *e.productive ? 1 : 0);
    }
    EXPECT_EQ(v[2], e.title);
    EXPECT_EQ(v[3], e.url);
    EXPECT_EQ(v[4], e.exe);
    EXPECT_EQ(v[5], 0);
    std::set<std::string> names;
    ASSERT_TRUE(db::query_each(
                    conn(),
                    "SELECT c.name FROM category_keywords ck JOIN categories c ON c.id = ck.category_id "
                    "WHERE ck.keyword_id = ?1",
                    [&](db::Statement& s) -> Status {
                      names.insert(*s.get_text(0));
                      return {};
                    },
                    *v[0])
                    .ok());
    EXPECT_EQ(names, e.categories);
    EXPECT_TRUE(in_matcher([&] {
      std::string s = e.keyword;
      for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    }()));
  }
  // Not imported: too few votes, negative votes, a known text, a stored text.
  EXPECT_EQ(count("SELECT COUNT(*) FROM keywords WHERE keyword IN ('Votes222', 'Negative', 'github')"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM keywords WHERE keyword = 'Disabled One'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM category_keywords ck JOIN keywords k ON k.id = ck.keyword_id "
                  "WHERE k.keyword IN ('Disabled One', 'GitHub')"),
            0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM categories WHERE name = 'Brand New'"), 1);

  // Exactly the imported keywords went to the vendor, and only they changed.
  auto posts = vendor.posts();
  ASSERT_EQ(posts.size(), 1u);
  auto body = nlohmann::json::parse(posts[0].body);
  std::set<std::string> sent;
  for (const auto& k : body) sent.insert(k["name"].get<std::string>());
  EXPECT_EQ(sent, (std::set<std::string>{"Votes330", "Votes003", "Votes515", "Votes412", "Github"}));
  EXPECT_NE(posts[0].body.find(R"({"categories":["Existing"],"check_in_executable_name":false,)"
                               R"("check_in_title":true,"check_in_url":true,"is_productive":true,)"
                               R"("name":"Votes412"})"),
            std::string::npos)
      << posts[0].body;
  EXPECT_EQ(count("SELECT COUNT(*) FROM keywords WHERE NOT submitted"), 0);
}

// Blank and overlong vendor keywords are left out one by one; the rest of
// the list imports as usual.
TEST_F(KeywordSyncTest, BlankAndOverlongVendorKeywordsAreSkipped) {
  mark_all_submitted();
  exec_or_fail(conn(), "INSERT INTO categories(name) VALUES('Existing');");
  const std::string at_bound(1024, 'b');
  const std::string past_bound(1025, 'p');
  const std::string far_past(64 * 1024, 'f');
  nlohmann::json list = nlohmann::json::object();
  for (const std::string& text :
       {std::string(""), std::string(" "), std::string("\t \n"), at_bound, past_bound, far_past,
        std::string("Fine One"), std::string(" Padded ")})
    list[text] = nlohmann::json::array({9, 0, 0, true, true, true, {"Existing"}});
  vendor.set({200, list.dump()}, {200, ""});

  auto r = pass();
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r->imported, 3);
  std::set<std::string> stored;
  ASSERT_TRUE(db::query_each(conn(),
                             "SELECT k.keyword FROM keywords k JOIN category_keywords ck ON "
                             "ck.keyword_id = k.id JOIN categories c ON c.id = ck.category_id "
                             "WHERE c.name = 'Existing'",
                             [&](db::Statement& s) -> Status {
                               stored.insert(*s.get_text(0));
                               return {};
                             })
                  .ok());
  EXPECT_EQ(stored, (std::set<std::string>{at_bound, "Fine One", " Padded "}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM keywords WHERE trim(keyword, ' ' || char(9, 10)) = '' "
                  "OR length(keyword) > 1024"),
            0);
  EXPECT_TRUE(in_matcher("fine one"));
}

TEST_F(KeywordSyncTest, UnreadableListImportsNothingAndSendsNothing) {
  mark_all_submitted();
  exec_or_fail(conn(), "INSERT INTO keywords(keyword) VALUES('Waiting');");
  const int64_t before = count("SELECT COUNT(*) FROM keywords");
  for (std::string body : {
           std::string(R"({"Good": [9, 0, 0, true, true, true, []], "Bad": [3.0, 0, 0, true, true, true, []]})"),
           std::string("<html>Bad Gateway</html>"),
       }) {
    SCOPED_TRACE(body);
    vendor.set({502, body}, {200, ""});
    auto r = pass();
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(count("SELECT COUNT(*) FROM keywords"), before);
  }
  EXPECT_TRUE(vendor.posts().empty());
  EXPECT_EQ(count("SELECT submitted FROM keywords WHERE keyword = 'Waiting'"), 0);

  // An error status whose body is the list is used like any other answer.
  vendor.set({500, R"({"Good": [9, 0, 0, true, true, true, []]})"}, {200, ""});
  auto r = pass();
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r->imported, 1);
  EXPECT_EQ(r->sent, 2);
}

TEST_F(KeywordSyncTest, OnlyAcceptedSubmissionsAreMarked) {
  mark_all_submitted();
  exec_or_fail(conn(), "INSERT INTO keywords(keyword) VALUES('Mine');");
  vendor.set({200, R"({"Theirs": [3, 0, 0, true, true, true, []]})"}, {500, "busy"});

  auto refused = pass();
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.error_text().find("500"), std::string::npos) << refused.error_text();
  // Nothing marked, but the import stands and is matched.
  EXPECT_EQ(count("SELECT COUNT(*) FROM keywords WHERE NOT submitted"), 2);
  EXPECT_TRUE(in_matcher("theirs"));

  for (int status : {201, 204, 200}) {
    vendor.set({200, "{}"}, {status, ""});
    exec_or_fail(conn(), "UPDATE keywords SET submitted = FALSE WHERE keyword IN ('Mine', 'Theirs');");
    auto accepted = pass();
    ASSERT_TRUE(accepted.ok()) << accepted.error_text();
    EXPECT_EQ(accepted->marked, 2) << status;
    EXPECT_EQ(count("SELECT COUNT(*) FROM keywords WHERE NOT submitted"), 0) << status;
  }

  // A submission that times out (the vendor never answers) marks nothing.
  exec_or_fail(conn(), "INSERT INTO keywords(keyword) VALUES('Later');");
  vendor.set({200, "{}"}, {200, "", /*hang=*/true});
  ClientOptions short_wait = options();
  short_wait.timeout = std::chrono::seconds(2);
  auto timed_out = sync_pass(*t.app, VendorClient(short_wait));
  vendor.server.release_hung();
  EXPECT_FALSE(timed_out.ok());
  EXPECT_EQ(count("SELECT submitted FROM keywords WHERE keyword = 'Later'"), 0);
}

TEST_F(KeywordSyncTest, CategoryErrorsEndThePassAndTheNextPassGoesOn) {
  mark_all_submitted();
  struct Case {
    const char* list;
    const char* keyword;
    int64_t links;
  };
  const Case cases[] = {
      // Focus and Uncategorized are not in the name map; creating them fails.
      {R"({"Into Focus": [3, 0, 0, true, true, true, ["Focus"]]})", "Into Focus", 0},
      // A name twice in one entry fails on the second link.
      {R"({"Twice": [3, 0, 0, true, true, true, ["Dup", "Dup"]]})", "Twice", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    vendor.set({200, c.list}, {200, ""});
    auto failed = pass();
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM keywords WHERE keyword = '") + c.keyword + "'"), 1);
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM category_keywords ck JOIN keywords k ON "
                                "k.id = ck.keyword_id WHERE k.keyword = '") +
                    c.keyword + "'"),
              c.links);
    // The stored keyword reaches the matcher even though the pass failed.
    std::string folded = c.keyword;
    for (auto& ch : folded) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(in_matcher(folded));

    // Next pass: the keyword is known now; it is sent and marked.
    auto next = pass();
    ASSERT_TRUE(next.ok()) << next.error_text();
    EXPECT_EQ(next->imported, 0);
    EXPECT_EQ(next->marked, 1);
  }
}

// The connection is free while either request is in flight: the tracker and
// commands go on, and what they write meanwhile is not marked as sent.
TEST_F(KeywordSyncTest, HungRequestsLeaveTheConnectionFree) {
  mark_all_submitted();
  exec_or_fail(conn(), "INSERT INTO keywords(keyword) VALUES('Before');");
  vendor.set({200, R"({"Imported": [3, 0, 0, true, true, true, []]})", true}, {200, "", true});

  // A pass that held the lock across a request would keep this thread out
  // until the client gave up; the short time-out bounds such a failure.
  ClientOptions o = options();
  o.timeout = std::chrono::seconds(10);
  auto running = std::async(std::launch::async, [&] { return sync_pass(*t.app, VendorClient(o)); });

  ASSERT_TRUE(vendor.server.wait_for_requests(1));
  {
    auto c = t.app->state->connection.lock();  // would wait out the request if held
    ASSERT_TRUE(c->execute("INSERT INTO keywords(keyword) VALUES('During Download');").ok());
  }
  vendor.server.release_hung();

  ASSERT_TRUE(vendor.server.wait_for_requests(2));
  {
    auto c = t.app->state->connection.lock();
    ASSERT_TRUE(c->execute("INSERT INTO keywords(keyword) VALUES('During Submit');").ok());
  }
  vendor.server.release_hung();

  auto r = running.get();
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r->sent, 3);  // Before, During Download, Imported
  EXPECT_EQ(r->marked, 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM keywords WHERE NOT submitted AND keyword = 'During Submit'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM keywords WHERE NOT submitted"), 1);
}

// A long list goes a batch at a time: between two batches the connection
// is free (the hook takes it, as the tracker would), and each hold covers at
// most one batch of the list, of the read of unsubmitted keywords and of
// the marks.
TEST_F(KeywordSyncTest, ALongListHoldsTheConnectionOneBatchAtATime) {
  mark_all_submitted();
  constexpr int kEntries = 2000;
  constexpr size_t kBatch = 100;
  nlohmann::json list = nlohmann::json::object();
  for (int i = 0; i < kEntries; ++i) {
    nlohmann::json categories = nlohmann::json::array();
    for (int c = 0; c < i % 3; ++c) categories.push_back("Vendor " + std::to_string((i + c) % 7));
    list["vendor keyword " + std::to_string(i)] = {3, 0, 0, true, false, false, categories};
  }
  vendor.set({200, list.dump()}, {200, ""});

  std::vector<int64_t> imported_seen, marked_seen;
  SyncLimits limits;
  limits.batch = kBatch;
  limits.between_batches = [&] {
    auto c = t.app->state->connection.lock();  // would never return if the pass held it
    imported_seen.push_back(query_int(*c, "SELECT COUNT(*) FROM keywords WHERE keyword LIKE 'vendor keyword %'"));
    marked_seen.push_back(query_int(*c, "SELECT COUNT(*) FROM keywords WHERE submitted AND keyword LIKE 'vendor keyword %'"));
  };
  auto r = sync_pass(*t.app, VendorClient(options()), limits);
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r->imported, kEntries);
  EXPECT_EQ(r->sent, kEntries);
  EXPECT_EQ(r->marked, kEntries);

  // Import, read and marks each went in steps of at most one batch.
  ASSERT_GE(imported_seen.size(), 3 * (kEntries / kBatch) - 1);
  int64_t previous_imported = 0, previous_marked = 0;
  for (size_t i = 0; i < imported_seen.size(); ++i) {
    EXPECT_LE(imported_seen[i] - previous_imported, static_cast<int64_t>(kBatch)) << i;
    EXPECT_LE(marked_seen[i] - previous_marked, static_cast<int64_t>(kBatch)) << i;
    previous_imported = imported_seen[i];
    previous_marked = marked_seen[i];
  }
  EXPECT_EQ(imported_seen.back(), kEntries);

  // Every keyword went with its own categories.
  auto posts = vendor.posts();
  ASSERT_EQ(posts.size(), 1u);
  auto body = nlohmann::json::parse(posts[0].body);
  ASSERT_EQ(body.size(), static_cast<size_t>(kEntries));
  for (const auto& k : body) {
    int i = std::stoi(k["name"].get<std::string>().substr(std::string("vendor keyword ").size()));
    std::set<std::string> expected;
    for (int c = 0; c < i % 3; ++c) expected.insert("Vendor " + std::to_string((i + c) % 7));
    auto got = k["categories"].get<std::vector<std::string>>();
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expected) << k.dump();
    EXPECT_EQ(got.size(), expected.size()) << k.dump();
  }
}

// The unsubmitted keywords are read a page at a time by id, each keyword
// whole with its categories, however many it has.
TEST_F(KeywordSyncTest, UnsubmittedKeywordsAreReadInPagesWithTheirCategories) {
  mark_all_submitted();
  exec_or_fail(conn(),
               "INSERT INTO categories(name) VALUES('A'), ('B'), ('C');"
               "INSERT INTO keywords(keyword) VALUES('none'), ('one'), ('three'), ('two');"
               "INSERT INTO category_keywords(category_id, keyword_id) "
               "SELECT c.id, k.id FROM categories c, keywords k WHERE "
               "(k.keyword = 'one' AND c.name = 'A') OR (k.keyword = 'three' AND c.name IN ('A', 'B', 'C')) "
               "OR (k.keyword = 'two' AND c.name IN ('B', 'C'));");
  std::vector<std::pair<std::string, std::set<std::string>>> expected = {
      {"none", {}}, {"one", {"A"}}, {"three", {"A", "B", "C"}}, {"two", {"B", "C"}}};
  for (int64_t page : {int64_t{-1}, int64_t{1}, int64_t{2}, int64_t{3}}) {
    SCOPED_TRACE(page);
    std::vector<UnsubmittedKeyword> all;
    for (int64_t after = 0;;) {
      auto read = read_unsubmitted_keywords(conn(), after, page);
      ASSERT_TRUE(read.ok()) << read.error_text();
      if (read->empty()) break;
      if (page > 0) {
        EXPECT_LE(read->size(), static_cast<size_t>(page));
      }
      after = read->back().id;
      for (auto& k : *read) all.push_back(std::move(k));
      if (page < 0) break;
    }
    ASSERT_EQ(all.size(), expected.size());
    for (size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(all[i].keyword.name, expected[i].first);
      const auto& got = all[i].keyword.categories;
      EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expected[i].second) << expected[i].first;
      EXPECT_EQ(got.size(), expected[i].second.size()) << expected[i].first;
    }
  }
}

TEST(Backoff, DoublesUpToTheCapAndResets) {
  Backoff b(kSyncRetryFirst, kRetryCap);
  std::vector<int64_t> seen;
  for (int i = 0; i < 13; ++i) seen.push_back(b.next().count());
  EXPECT_EQ(seen, (std::vector<int64_t>{5, 10, 20, 40, 80, 160, 320, 640, 1280, 2560, 3600, 3600, 3600}));
  b.reset();
  EXPECT_EQ(b.next().count(), 5);
}

TEST_F(KeywordSyncTest, LoopRetriesFailedPassesWithGrowingWaits) {
  mark_all_submitted();
  std::atomic<int> gets{0};
  vendor.server.set_handler([&](const Request& r) {
    if (r.method == "POST") return Response{200, ""};
    // Three failures (an error page, a refused connection is covered by the
    // pass tests), then good answers.
    return ++gets <= 3 ? Response{503, "<html>down</html>"} : Response{200, "{}"};
  });
  std::vector<int64_t> waits;
  run_keyword_sync(*t.app, options(), [&](std::chrono::seconds w) {
    waits.push_back(w.count());
    return waits.size() < 7;
  });
  EXPECT_EQ(waits, (std::vector<int64_t>{1, 5, 10, 20, 1, 1, 1}));
  EXPECT_EQ(gets.load(), 6);
}

TEST_F(KeywordSyncTest, EmptyBaseAddressKeepsTheThreadIdle) {
  int calls = 0;
  ClientOptions o;
  o.base_url = "";
  run_keyword_sync(*t.app, o, [&](std::chrono::seconds) { return ++calls < 3; });
  run_data_collection(*t.app, o, [&](std::chrono::seconds) { return ++calls < 3; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(vendor.server.request_count(), 0u);
}

}  // namespace
}  // namespace tamolu::data_collection
