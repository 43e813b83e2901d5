#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <nlohmann/json.hpp>
#include <set>

#include "app/app.h"
#include "data_collection/data_upload.h"
#include "data_collection/vendor_threads.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace tamolu::data_collection {
namespace {

using testing::exec_or_fail;
using testing::HttpTestServer;
using testing::query_int;
using Outcome = UploadPassReport::Outcome;
using Response = HttpTestServer::Response;
using Request = HttpTestServer::Request;

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    // Keywords: one with a category, one with two, one with none.
    exec_or_fail(conn(),
                 "INSERT INTO categories(name) VALUES('Cat A'), ('Cat B'), ('Cat C');"
                 "INSERT INTO keywords(keyword) VALUES('kw one'), ('kw two'), ('kw none');");
    kw_one = id_of("kw one");
    kw_two = id_of("kw two");
    kw_none = id_of("kw none");
    link("Cat A", kw_one);
    link("Cat B", kw_two);
    link("Cat C", kw_two);
    t.app->state->data_collection_flag = true;
  }

  db::Connection& conn() { return t.unlocked_connection(); }
  int64_t count(const std::string& sql) { return query_int(conn(), sql); }
  int64_t id_of(const std::string& keyword) {
    return query_int(conn(), "SELECT id FROM keywords WHERE keyword = '" + keyword + "'");
  }
  void link(const std::string& category, int64_t keyword_id) {
    ASSERT_TRUE(conn()
                    .execute("INSERT INTO category_keywords(category_id, keyword_id) "
                             "SELECT id, ?2 FROM categories WHERE name = ?1",
                             category, keyword_id)
                    .ok());
  }
  // A stored span, optionally with a title and keyword matches.
  void trigger(int64_t id, std::optional<std::string> title, std::vector<int64_t> keywords) {
    ASSERT_TRUE(conn()
                    .execute("INSERT INTO triggers(id, title, executable_name, date_from, date_to) "
                             "VALUES(?1, ?2, 'app', '2024-03-05 10:00:00+00:00', "
                             "'2024-03-05 10:00:05+00:00')",
                             id, title)
                    .ok());
    for (int64_t k : keywords)
      ASSERT_TRUE(conn()
                      .execute("INSERT INTO trigger_keywords(keyword_id, trigger_id) VALUES(?1, ?2)", k, id)
                      .ok());
  }
  // `n` triggers from `first_id` on, each matched by "kw one" (one row each).
  void single_rows(int64_t first_id, int n) {
    for (int i = 0; i < n; ++i) trigger(first_id + i, "Title " + std::to_string(first_id + i), {kw_one});
  }

  ClientOptions options() {
    ClientOptions o;
    o.base_url = server.base_url();
    o.connect_timeout = std::chrono::seconds(10);
    o.timeout = std::chrono::seconds(60);
    return o;
  }
  Result<UploadPassReport> pass(db::Instant now = db::now()) {
    return upload_pass(*t.app, VendorClient(options()), now);
  }

  testing::TestApp t;
  std::atomic<int> status{200};
  std::atomic<bool> hang{false};
  HttpTestServer server{[this](const Request&) { return Response{status.load(), "", hang.load()}; }};
  int64_t kw_one = 0, kw_two = 0, kw_none = 0;
};

TEST_F(UploadTest, SwitchOffSendsNothing) {
  t.app->state->data_collection_flag = false;
  single_rows(1, 150);
  auto r = pass();
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r->outcome, Outcome::kSwitchedOff);
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM data_collection"), 0);
}


TEST_F(UploadTest, NinetyNineRowsWaitAHundredAreSent) {
  single_rows(1, 97);
  trigger(98, "Two categories", {kw_two});
  trigger(99, std::nullopt, {kw_one});        // no title
  trigger(100, "Uncategorized span", {});     // no keyword
  trigger(101, "Keyword without category", {kw_none});
  trigger(102, "Late", {});

  auto few = pass();
  ASSERT_TRUE(few.ok()) << few.error_text();
  EXPECT_EQ(few->outcome, Outcome::kTooFewRows);  // 97 + 2 = 99
  EXPECT_EQ(server.request_count(), 0u);

  single_rows(103, 1);
  trigger(104, "Highest, unmatched", {});
  auto sent = pass();
  ASSERT_TRUE(sent.ok()) << sent.error_text();
  EXPECT_EQ(sent->outcome, Outcome::kUploaded);
  EXPECT_EQ(sent->rows_sent, 100);

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/data/collect");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  std::vector<CollectedItem> expected;
  for (int i = 1; i <= 97; ++i) expected.push_back({"Title " + std::to_string(i), "Cat A"});
  expected.push_back({"Two categories", "Cat B"});
  expected.push_back({"Two categories", "Cat C"});
  expected.push_back({"Title 103", "Cat A"});
  auto body = nlohmann::json::parse(requests[0].body);
  ASSERT_EQ(body.size(), 100u);
  // The two rows of trigger 98 come in the database's order; compare as sets there.
  std::multiset<std::string> got_98{body[97]["category"], body[98]["category"]};
  EXPECT_EQ(got_98, (std::multiset<std::string>{"Cat B", "Cat C"}));
  if (body[97]["category"] != "Cat B") std::swap(body[97], body[98]);
  EXPECT_EQ(body.dump(), write_collected_items(expected));

  // Bookkeeping: the highest trigger id sent, not the highest id stored.
  EXPECT_EQ(count("SELECT COUNT(*) FROM data_collection"), 1);
  EXPECT_EQ(count("SELECT last_row_id FROM data_collection"), 103);
  EXPECT_EQ(count("SELECT rows_sent FROM data_collection"), 100);
}

TEST_F(UploadTest, OneUploadADayAndOnlyNewerRows) {
  // The last upload sent up to trigger 50 at noon UTC.
  exec_or_fail(conn(),
               "INSERT INTO data_collection(date_time, last_row_id, rows_sent) "
               "VALUES('2024-03-05 12:00:00', 50, 100);");
  single_rows(1, 150);
  // A match added later to an already-sent trigger is never uploaded.
  ASSERT_TRUE(conn().execute("INSERT INTO trigger_keywords(keyword_id, trigger_id) VALUES(?1, 10)", kw_two).ok());
  const db::Instant noon = *db::parse_stored_instant("2024-03-05 12:00:00");

  for (const char* tz : {"UTC", "Europe/Berlin", "America/New_York"}) {
    testing::ScopedTimeZone zone(tz);
    auto early = pass(noon + std::chrono::seconds(86'399));
    ASSERT_TRUE(early.ok()) << early.error_text();
    EXPECT_EQ(early->outcome, Outcome::kTooRecent) << tz;
    EXPECT_EQ(server.request_count(), 0u) << tz;
  }

  auto due = pass(noon + std::chrono::seconds(86'400));
  ASSERT_TRUE(due.ok()) << due.error_text();
  EXPECT_EQ(due->outcome, Outcome::kUploaded);
  EXPECT_EQ(due->rows_sent, 100);  // triggers 51..150
  auto body = nlohmann::json::parse(server.requests().at(0).body);
  EXPECT_EQ(body.front()["text"], "Title 51");
  EXPECT_EQ(body.back()["text"], "Title 150");
  EXPECT_EQ(count("SELECT last_row_id FROM data_collection ORDER BY id DESC LIMIT 1"), 150);

  // The fresh row (database time, now) makes the next pass wait.
  auto next = pass();
  ASSERT_TRUE(next.ok()) << next.error_text();
  EXPECT_EQ(next->outcome, Outcome::kTooRecent);
}

TEST_F(UploadTest, RefusedUploadsRecordNothing) {
  single_rows(1, 100);
  for (int refused : {201, 204, 400, 500}) {
    status = refused;
    auto r = pass();
    ASSERT_TRUE(r.ok()) << r.error_text();
    EXPECT_EQ(r->outcome, Outcome::kRefused) << refused;
    EXPECT_EQ(r->status, refused);
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM data_collection"), 0);
  EXPECT_EQ(server.request_count(), 4u);

  ClientOptions dead = options();
  dead.base_url = "http://127.0.0.1:1/";
  EXPECT_FALSE(upload_pass(*t.app, VendorClient(dead), db::now()).ok());
  EXPECT_EQ(count("SELECT COUNT(*) FROM data_collection"), 0);
}

TEST_F(UploadTest, UnreadableLastUploadTimeIsAnError) {
  exec_or_fail(conn(),
               "INSERT INTO data_collection(date_time, last_row_id, rows_sent) VALUES('yesterday', 1, 1);");
  single_rows(1, 100);
  EXPECT_FALSE(pass().ok());
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(UploadTest, HungUploadLeavesTheConnectionFree) {
  single_rows(1, 100);
  hang = true;
  ClientOptions o = options();
  o.timeout = std::chrono::seconds(10);  // bounds the failure of a pass that held the lock
  auto running = std::async(std::launch::async, [&] { return upload_pass(*t.app, VendorClient(o), db::now()); });
  ASSERT_TRUE(server.wait_for_requests(1));
  {
    auto c = t.app->state->connection.lock();  // would wait out the upload if held
    ASSERT_TRUE(c->execute("INSERT INTO triggers(id, title, date_from, date_to) "
                           "VALUES(500, 'Meanwhile', '2024-03-05 11:00:00+00:00', "
                           "'2024-03-05 11:00:01+00:00')")
                    .ok());
  }
  server.release_hung();
  auto r = running.get();
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r->outcome, Outcome::kUploaded);
  EXPECT_EQ(count("SELECT last_row_id FROM data_collection"), 100);
}

TEST_F(UploadTest, LoopWaits) {
  std::vector<int64_t> waits;
  auto record_until = [&](size_t n) {
    return [&waits, n](std::chrono::seconds w) {
      waits.push_back(w.count());
      return waits.size() < n;
    };
  };

  // Too few rows: checks every 600 s.
  run_data_collection(*t.app, options(), record_until(2));
  EXPECT_EQ(waits, (std::vector<int64_t>{600, 600}));

  // Refused twice, then accepted: growing waits, at once after the upload,
  // then hourly checks while the last upload is less than a day old.
  single_rows(1, 100);
  waits.clear();
  std::atomic<int> posts{0};
  server.set_handler([&](const Request&) { return Response{++posts <= 2 ? 503 : 200, ""}; });
  run_data_collection(*t.app, options(), record_until(5));
  EXPECT_EQ(waits, (std::vector<int64_t>{600, 1200, 0, 3600, 3600}));
  EXPECT_EQ(posts.load(), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM data_collection"), 1);

  // Switched off: hourly, nothing read or sent.
  t.app->state->data_collection_flag = false;
  waits.clear();
  run_data_collection(*t.app, options(), record_until(2));
  EXPECT_EQ(waits, (std::vector<int64_t>{3600, 3600}));
  EXPECT_EQ(posts.load(), 3);
}

}  // namespace
}  // namespace tamolu::data_collection
