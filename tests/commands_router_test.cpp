#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "base/panic.h"
#include "commands/router.h"
#include "commands/task_pool.h"
#include "support/eventually.h"
#include "support/test_support.h"

namespace tamolu::commands {
namespace {

using testing::exec_or_fail;
using testing::query_int;
using testing::TestApp;

const char* const kAllNames[] = {
    "match_past_triggers",
    "select_keywords",
    "select_categories",
    "select_category_by_id",
    "select_keyword_by_id",
    "select_category_keywords",
    "select_keyword_categories",
    "select_category_reports",
    "select_keyword_reports",
    "select_daily_category_reports",
    "select_daily_keyword_reports",
    "select_daily_productivity_reports",
    "select_timeline_triggers",
    "select_triggers_with_pagination",
    "select_uncategorized_triggers_with_pagination",
    "select_keyword_triggers_with_pagination",
    "select_category_triggers_with_pagination",
    "select_all_uncategorized_triggers_with_pagination",
    "select_all_uncategorized_triggers_with_limit",
    "insert_category",
    "insert_category_keyword",
    "insert_category_keyword_by_id",
    "update_categories",
    "update_keywords",
    "disable_keyword",
    "delete_category",
    "delete_category_keyword",
    "delete_all_data",
    "delete_all_trigger_keywords_by_keyword_id",
    "delete_all_uncategorized_triggers",
    "export_database",
    "import_database",
    "export_panics",
    "set_is_data_collection_enabled",
    "open_url",
    "check_accessibility_permission",
    "request_accessibility_permission",
};

// "ok:<json>" or "err:<text>", so one string compares the whole answer.
std::string answer_text(const Result<Json>& r) {
  return r ? "ok:" + r->dump(-1, ' ', false, Json::error_handler_t::replace)
           : "err:" + r.error_text();
}

std::string run(App& app, const std::string& name, const Json& args) {
  return answer_text(run_command(app, name, args));
}

// Dispatches on the pool and waits for the one reply.
std::string dispatch_and_wait(App& app, const std::string& name, Json args) {
  auto settled = std::make_shared<std::promise<std::string>>();
  auto future = settled->get_future();
  EXPECT_TRUE(dispatch_command(app, name, std::move(args),
                               [settled](Result<Json> r) { settled->set_value(answer_text(r)); }));
  if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    return "still pending";
  return future.get();
}

class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    exec_or_fail(t.unlocked_connection(),
                 "INSERT INTO keywords(id, keyword, is_productive) VALUES (5, 'probe', 1);");
  }
  TestApp t;
  App& app() { return *t.app; }
};

TEST_F(RouterTest, EveryCommandNameReachesItsBody) {
  ASSERT_EQ(std::size(kAllNames), 37u);
  for (const char* name : kAllNames) {
    SCOPED_TRACE(name);
    std::string a = run(app(), name, Json::object());
    EXPECT_NE(a, "err:" + not_found_text(name));
  }
}

TEST_F(RouterTest, NamesMatchOnlyExactly) {
  for (const char* name : {"Select_keywords", "select_keywords ", " select_keywords",
                           "select_keyword", "SELECT_KEYWORDS", "", "select_keywords\n"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run(app(), name, Json::object()), std::string("err:Command ") + name + " not found");
    bool called = false;
    EXPECT_FALSE(dispatch_command(app(), name, Json::object(), [&](Result<Json>) { called = true; }));
    EXPECT_FALSE(called);
  }
}

TEST_F(RouterTest, ArgumentsAreReadStrictly) {
  const std::string probe =
      R"(ok:{"id":5,"keyword":"probe","checkInTitle":true,"checkInUrl":true,)"
      R"("checkInExecutableName":true,"isProductive":true,"isDisabled":false})";
  const std::string prefix = "err:invalid args `keywordId` for command `select_keyword_by_id`: ";
  struct Case {
    const char* args;
    std::string expected;
  } cases[] = {
      {R"({"keywordId":5})", probe},
      {R"({"keywordId":5,"extra":"ignored","keyword_id":7})", probe},
      {R"({})", prefix + "command select_keyword_by_id missing required key keywordId"},
      {R"([5])", prefix + "command select_keyword_by_id missing required key keywordId"},
      {R"({"keywordid":5})", prefix + "command select_keyword_by_id missing required key keywordId"},
      {R"({"keywordId":"5"})", prefix + R"(invalid type: string "5", expected i64)"},
      {R"({"keywordId":5.0})", prefix + "invalid type: floating point `5.0`, expected i64"},
      {R"({"keywordId":5.5})", prefix + "invalid type: floating point `5.5`, expected i64"},
      {R"({"keywordId":5e0})", prefix + "invalid type: floating point `5.0`, expected i64"},
      {R"({"keywordId":9223372036854775808})",
       prefix + "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"keywordId":null})", prefix + "invalid type: null, expected i64"},
      {R"({"keywordId":true})", prefix + "invalid type: boolean `true`, expected i64"},
      {R"({"keywordId":-9223372036854775808})", "err:Query returned no rows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(run(app(), "select_keyword_by_id", Json::parse(c.args)), c.expected);
  }
}

TEST_F(RouterTest, OptionalArgumentsTakeNullAndMissingAlike) {
  const std::string all = run(app(), "select_categories", Json::object());
  EXPECT_EQ(run(app(), "select_categories", Json::parse(R"({"search":null})")), all);
  EXPECT_EQ(run(app(), "select_categories", Json::parse(R"({"search":""})")), all);
  EXPECT_EQ(run(app(), "select_categories", Json::parse(R"({"search":5})")),
            "err:invalid args `search` for command `select_categories`: invalid type: integer "
            "`5`, expected a string");

  const Json page = Json::parse(R"({"currentPage":1,"limit":17})");
  Json with_null = page;
  with_null["categoryId"] = nullptr;
  EXPECT_EQ(run(app(), "select_category_triggers_with_pagination", page), "ok:[0,[]]");
  EXPECT_EQ(run(app(), "select_category_triggers_with_pagination", with_null), "ok:[0,[]]");
  Json fraction = page;
  fraction["categoryId"] = 2.5;
  EXPECT_EQ(run(app(), "select_category_triggers_with_pagination", fraction),
            "err:invalid args `categoryId` for command `select_category_triggers_with_pagination`: "
            "invalid type: floating point `2.5`, expected i64");
}

TEST_F(RouterTest, ArgumentsAreReadInOrderAndTheFirstFailureWins) {
  // "from" is read before "limit": with both wrong, the error names "from".
  EXPECT_EQ(run(app(), "select_triggers_with_pagination",
                Json::parse(R"({"from":"yesterday","to":"2025-01-01T00:00:00Z","limit":0})")),
            "err:invalid args `from` for command `select_triggers_with_pagination`: input "
            "contains invalid characters");
  EXPECT_EQ(run(app(), "select_triggers_with_pagination",
                Json::parse(R"({"from":"2025-01-01T00:00:00Z","to":"2025-01-02T00:00:00Z"})")),
            "err:invalid args `currentPage` for command `select_triggers_with_pagination`: "
            "command select_triggers_with_pagination missing required key currentPage");
}

TEST_F(RouterTest, DispatchedCallsAnswerThroughTheirReply) {
  EXPECT_EQ(dispatch_and_wait(app(), "select_keyword_by_id", Json::parse(R"({"keywordId":5})")),
            run(app(), "select_keyword_by_id", Json::parse(R"({"keywordId":5})")));
  // Taken by the router even though the body then fails.
  EXPECT_EQ(dispatch_and_wait(app(), "select_keyword_by_id", Json::parse(R"({"keywordId":6})")),
            "err:Query returned no rows");
}

// A body that fails with a programming error while it holds the connection.
Result<Json> throwing_body(App& app, const Args&) {
  auto conn = app.state->connection.lock();
  panic("the body broke");
}

TEST_F(RouterTest, AThrowingBodyIsRejectedRecordedAndLeavesTheLockUsable) {
  auto settled = std::make_shared<std::promise<std::string>>();
  auto future = settled->get_future();
  std::atomic<int> replies{0};
  dispatch_body(app(), "throwing", throwing_body, Json::object(), [&, settled](Result<Json> r) {
    ++replies;
    settled->set_value(answer_text(r));
  });
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  std::string a = future.get();
  EXPECT_EQ(a.rfind("err:panicked at ", 0), 0u) << a;
  EXPECT_NE(a.find("the body broke"), std::string::npos) << a;

  // The connection is free again, and the panic is stored.
  EXPECT_EQ(query_int(t.unlocked_connection(),
                      "SELECT COUNT(*) FROM panics WHERE text LIKE '%the body broke%' AND "
                      "version = '0.17.26'"),
            1);
  // The pool goes on and the reply was settled exactly once.
  EXPECT_EQ(dispatch_and_wait(app(), "select_keyword_by_id", Json::parse(R"({"keywordId":6})")),
            "err:Query returned no rows");
  EXPECT_EQ(replies.load(), 1);
}

std::atomic<int> inside_connection{0};
std::atomic<int> overlaps{0};
std::atomic<int> entered{0};
std::atomic<bool> other_waited{false};

// The first of two calls holds the connection until the other one waits for
// it, so that the two are certainly at once.
Result<Json> slow_body(App& app, const Args&) {
  auto conn = app.state->connection.lock();
  if (inside_connection.fetch_add(1) != 0) ++overlaps;
  if (entered.fetch_add(1) == 0)
    other_waited = testing::eventually([&] { return app.state->connection.waiting() >= 1; });
  inside_connection.fetch_sub(1);
  return Json(nullptr);
}

TEST_F(RouterTest, TwoCallsAtOnceBothCompleteWithoutInterleaving) {
  ASSERT_GE(TaskPool::commands().size(), 2u);
  std::promise<void> a_done, b_done;
  dispatch_body(app(), "slow", slow_body, Json::object(), [&](Result<Json>) { a_done.set_value(); });
  dispatch_body(app(), "slow", slow_body, Json::object(), [&](Result<Json>) { b_done.set_value(); });
  EXPECT_EQ(a_done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(b_done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(other_waited.load());
  EXPECT_EQ(overlaps.load(), 0);

  // And two real commands side by side give the answers they give alone.
  auto alone = run(app(), "select_keywords", Json::object());
  auto f1 = std::async(std::launch::async, [&] {
    return dispatch_and_wait(app(), "select_keywords", Json::object());
  });
  auto f2 = std::async(std::launch::async, [&] {
    return dispatch_and_wait(app(), "select_keywords", Json::object());
  });
  EXPECT_EQ(f1.get(), alone);
  EXPECT_EQ(f2.get(), alone);
}

TEST(TaskPoolTest, RunsEveryTaskAndSurvivesOneThatThrows) {
  std::atomic<int> ran{0};
  {
    TaskPool pool(0);  // 0 asks for the minimum, one worker
    EXPECT_EQ(pool.size(), 1u);
    pool.post([] { throw std::runtime_error("escaped"); });
    for (int i = 0; i < 100; ++i) pool.post([&] { ++ran; });
  }  // the destructor lets the queue drain
  EXPECT_EQ(ran.load(), 100);
}

}  // namespace
}  // namespace tamolu::commands
