#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>
#include <thread>
#include <atomic>

#include "base/config.h"
#include "base/json_text.h"
#include "commands/router.h"
#include "commands/select_records.h"
#include "support/test_support.h"

namespace tamolu::commands {
namespace {

using testing::exec_or_fail;
using testing::ScopedTimeZone;
using testing::TestApp;

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// The answer's text as the page receives it.
std::string answer_text(const Result<Json>& r) {
  return r ? json_text(*r, "ok:") : "err:" + r.error_text();
}

std::string kw(int64_t id, const char* keyword, bool title, bool url, bool exe, const char* prod,
               bool disabled) {
  auto b = [](bool v) { return v ? "true" : "false"; };
  return "{\"id\":" + std::to_string(id) + ",\"keyword\":\"" + keyword + "\",\"checkInTitle\":" +
         b(title) + ",\"checkInUrl\":" + b(url) + ",\"checkInExecutableName\":" + b(exe) +
         ",\"isProductive\":" + prod + ",\"isDisabled\":" + b(disabled) + "}";
}

// The small catalogue most tests use, in place of the seeded one:
//   Work(2): Zed(10, productive), alpha(11, neutral, disabled)
//   Play(3): Beta(12, unproductive)
const std::string kZed = kw(10, "Zed", true, false, true, "true", false);
const std::string kAlpha = kw(11, "alpha", false, true, false, "null", true);
const std::string kBeta = kw(12, "Beta", true, true, false, "false", false);

class SelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    exec("DELETE FROM category_keywords; DELETE FROM keywords; DELETE FROM categories WHERE id > 1;"
         "INSERT INTO categories(id, name) VALUES (2, 'Work'), (3, 'Play');"
         "INSERT INTO keywords(id, keyword, check_in_title, check_in_url, check_in_executable_name,"
         " is_productive, is_disabled) VALUES (10, 'Zed', 1, 0, 1, 1, 0),"
         " (11, 'alpha', 0, 1, 0, NULL, 1), (12, 'Beta', 1, 1, 0, 0, 0);"
         "INSERT INTO category_keywords(category_id, keyword_id) VALUES (2, 10), (2, 11), (3, 12);");
  }

  void exec(const std::string& sql) { exec_or_fail(t.unlocked_connection(), sql); }

  std::string ask(const std::string& name, const std::string& args = "{}") {
    return answer_text(run_command(*t.app, name, Json::parse(args)));
  }
  Json ask_json(const std::string& name, const std::string& args) {
    auto r = run_command(*t.app, name, Json::parse(args));
    EXPECT_TRUE(r.ok()) << r.error_text();
    return r ? Json::parse(json_text(*r)) : Json();
  }

  // A trigger with stored texts as given.
  void trigger(int64_t id, const std::string& from, const std::string& to,
               const std::string& title = "'t'") {
    exec("INSERT INTO triggers(id, title, url, executable_name, date_from, date_to) VALUES (" +
         std::to_string(id) + ", " + title + ", NULL, '/usr/bin/app', '" + from + "', '" + to +
         "');");
  }
  // Column 0 of every row of a statement.
  template <class... Args>
  std::vector<int64_t> column_ids(const std::string& sql, const Args&... args) {
    std::vector<int64_t> ids;
    auto s = db::query_each(
        t.unlocked_connection(), sql,
        [&](db::Statement& st) -> Status {
          ids.push_back(*st.get_int64(0));
          return {};
        },
        args...);
    EXPECT_TRUE(s.ok()) << s.error_text();
    return ids;
  }
  void link(int64_t trigger_id, int64_t keyword_id) {
    exec("INSERT INTO trigger_keywords(trigger_id, keyword_id) VALUES (" +
         std::to_string(trigger_id) + ", " + std::to_string(keyword_id) + ");");
  }

  TestApp t;
};

// ---------------------------------------------------------------------------
// Keyword and category reads

TEST_F(SelectTest, KeywordReadsMapTheirColumnsByPosition) {
  // Byte order: upper-case letters before lower-case ones.
  EXPECT_EQ(ask("select_keywords"), "ok:[" + kBeta + "," + kZed + "," + kAlpha + "]");
  EXPECT_EQ(ask("select_keyword_by_id", R"({"keywordId":10})"), "ok:" + kZed);
  EXPECT_EQ(ask("select_keyword_by_id", R"({"keywordId":99})"), "err:Query returned no rows");
  EXPECT_EQ(ask("select_category_keywords", R"({"categoryId":2})"),
            "ok:[" + kZed + "," + kAlpha + "]");
  EXPECT_EQ(ask("select_category_keywords", R"({"categoryId":99})"), "ok:[]");
  EXPECT_EQ(ask("select_keyword_categories", R"({"keywordId":12})"),
            R"(ok:[{"id":3,"name":"Play"}])");
  exec("DELETE FROM category_keywords WHERE keyword_id = 12;");
  EXPECT_EQ(ask("select_keyword_categories", R"({"keywordId":12})"), "ok:[]");
}

TEST_F(SelectTest, AStoredValueOfTheWrongTypeEndsTheList) {
  exec("UPDATE keywords SET check_in_title = 'yes' WHERE id = 12;");
  EXPECT_EQ(ask("select_keywords"), "err:Invalid column type Text at index: 3, name: check_in_title");
  EXPECT_EQ(ask("select_category_keywords", R"({"categoryId":3})"),
            "err:Invalid column type Text at index: 2, name: check_in_title");
}

TEST_F(SelectTest, CategoryReads) {
  const std::string both = R"(ok:[{"id":2,"name":"Work"},{"id":3,"name":"Play"}])";
  struct Case {
    const char* args;
    std::string expected;
  } cases[] = {
      {R"({})", both},
      {R"({"search":null})", both},
      {R"({"search":""})", both},
      {R"({"search":"_"})", both},
      {R"({"search":"WOR"})", R"(ok:[{"id":2,"name":"Work"}])"},
      {R"({"search":"a"})", R"(ok:[{"id":3,"name":"Play"}])"},
      {R"({"search":"p%y"})", R"(ok:[{"id":3,"name":"Play"}])"},
      {R"({"search":"focus"})", "ok:[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(ask("select_categories", c.args), c.expected);
  }
  EXPECT_EQ(ask("select_category_by_id", R"({"id":0})"), R"(ok:{"id":0,"name":"Uncategorized"})");
  EXPECT_EQ(ask("select_category_by_id", R"({"id":1})"), R"(ok:{"id":1,"name":"Focus"})");
  EXPECT_EQ(ask("select_category_by_id", R"({"id":4})"), "err:Query returned no rows");
  exec("DELETE FROM categories WHERE id > 1;");
  EXPECT_EQ(ask("select_categories"), "ok:[]");
}

TEST(SeededCatalogueTest, OrderAndSearchOverTheSeeds) {
  TestApp t;
  auto keywords = run_command(*t.app, "select_keywords", Json::object());
  ASSERT_TRUE(keywords.ok()) << keywords.error_text();
  std::vector<std::string> names;
  for (const auto& k : *keywords) names.push_back(k["keyword"].get<std::string>());
  auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  ASSERT_LT(at("Zeplin"), static_cast<long>(names.size()));
  EXPECT_LT(at("Zeplin"), at("airbnb.com"));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  for (const char* search : {"prod", "PROD", "pRoD"}) {
    EXPECT_EQ(answer_text(run_command(*t.app, "select_categories", Json{{"search", search}})),
              R"(ok:[{"id":16,"name":"Product"},{"id":17,"name":"Productivity"}])");
  }
}

// ---------------------------------------------------------------------------
// Day-range reports

class ReportTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    exec("INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created) VALUES"
         " (10, 100, '2025-03-29'), (10, 200, '2025-03-30'), (12, 50, '2025-03-30'),"
         " (11, 150, '2025-03-30');"
         "INSERT INTO daily_category_reports(category_id, seconds, date_created) VALUES"
         " (2, 300, '2025-03-30'), (0, 40, '2025-03-30'), (1, 70, '2025-03-30'),"
         " (3, 10, '2025-03-29'), (1, 30, '2025-04-01');");
  }
  static std::string range(const char* from, const char* to) {
    return std::string("\"from\":\"") + from + "\",\"to\":\"" + to + "\"";
  }
};

TEST_F(ReportTest, TotalsOfOneIdOrNull) {
  ScopedTimeZone tz("UTC");
  const std::string day = range("2025-03-30T00:00:00Z", "2025-03-30T23:59:59Z");
  const std::string both = range("2025-03-29T00:00:00Z", "2025-03-30T23:59:59Z");
  EXPECT_EQ(ask("select_category_reports", "{\"id\":2," + day + "}"), "ok:300");
  EXPECT_EQ(ask("select_category_reports", "{\"id\":3," + day + "}"), "ok:null");
  EXPECT_EQ(ask("select_keyword_reports", "{\"id\":10," + day + "}"), "ok:200");
  EXPECT_EQ(ask("select_keyword_reports", "{\"id\":10," + both + "}"), "ok:300");
  EXPECT_EQ(ask("select_keyword_reports",
                "{\"id\":10," + range("2025-03-30T00:00:00Z", "2025-03-29T00:00:00Z") + "}"),
            "ok:null");
  // A year beyond what an instant holds is refused, not wrapped.
  EXPECT_EQ(ask("select_keyword_reports",
                "{\"id\":10," + range("9999-12-31T00:00:00Z", "9999-12-31T23:59:59Z") + "}"),
            "err:invalid args `from` for command `select_keyword_reports`: input is out of range");
  EXPECT_EQ(ask("select_keyword_reports", "{" + day + "}"),
            "err:invalid args `id` for command `select_keyword_reports`: command "
            "select_keyword_reports missing required key id");
}

TEST_F(ReportTest, DayRangesFollowTheLocalZoneIncludingADstDay) {
  // 30 March 2025 is the spring-forward day in Berlin: its local midnights
  // are 23:00Z the evening before and 22:00Z that evening.
  struct Case {
    const char* tz;
    const char* from;
    const char* to;
    const char* keyword10;
  } cases[] = {
      {"Europe/Berlin", "2025-03-29T23:00:00Z", "2025-03-30T21:59:59Z", "ok:200"},
      {"Europe/Berlin", "2025-03-29T22:59:59Z", "2025-03-29T22:59:59Z", "ok:100"},
      {"Europe/Berlin", "2025-03-30T22:00:00Z", "2025-03-30T22:00:00Z", "ok:null"},
      {"America/New_York", "2025-03-29T23:00:00Z", "2025-03-30T21:59:59Z", "ok:300"},
      {"America/New_York", "2025-03-31T03:59:59Z", "2025-03-31T03:59:59Z", "ok:200"},
      {"UTC", "2025-03-29T23:00:00Z", "2025-03-29T23:59:59Z", "ok:100"},
      {"UTC", "2025-03-30T00:00:00+02:00", "2025-03-30T00:00:00+02:00", "ok:100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + c.from + " " + c.to);
    ScopedTimeZone tz(c.tz);
    EXPECT_EQ(ask("select_keyword_reports", "{\"id\":10," + range(c.from, c.to) + "}"),
              c.keyword10);
  }
}

TEST_F(ReportTest, DailyListsLargestFirst) {
  ScopedTimeZone tz("Europe/Berlin");
  const std::string day = "{" + range("2025-03-29T23:00:00Z", "2025-03-30T21:59:59Z") + "}";
  EXPECT_EQ(ask("select_daily_keyword_reports", day),
            R"(ok:[{"id":10,"keyword":"Zed","isProductive":true,"seconds":200},)"
            R"({"id":11,"keyword":"alpha","isProductive":null,"seconds":150},)"
            R"({"id":12,"keyword":"Beta","isProductive":false,"seconds":50}])");
  // Focus (1) never; a vanished category with a null name; a NULL id fails
  // the "!= 1" test and is left out.
  exec("PRAGMA foreign_keys = OFF;"
       "INSERT INTO daily_category_reports(category_id, seconds, date_created) VALUES"
       " (77, 5, '2025-03-30'), (NULL, 999, '2025-03-30');"
       "INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created) VALUES"
       " (78, 999, '2025-03-30');"
       "PRAGMA foreign_keys = ON;");
  EXPECT_EQ(ask("select_daily_category_reports", day),
            R"(ok:[{"id":2,"name":"Work","seconds":300},{"id":0,"name":"Uncategorized","seconds":40},)"
            R"({"id":77,"name":null,"seconds":5}])");
  // The keyword that no longer exists is dropped by the inner join.
  EXPECT_EQ(ask("select_daily_keyword_reports", day).find("999"), std::string::npos);
  const std::string empty = "{" + range("2025-05-01T00:00:00Z", "2025-05-01T23:59:59Z") + "}";
  EXPECT_EQ(ask("select_daily_keyword_reports", empty), "ok:[]");
  EXPECT_EQ(ask("select_daily_category_reports", empty), "ok:[]");
}

TEST_F(ReportTest, ProductivityReport) {
  ScopedTimeZone tz("UTC");
  auto report = [&](const char* from, const char* to) {
    return ask("select_daily_productivity_reports", "{" + range(from, to) + "}");
  };
  // productive 200, unproductive 50, neutral 150 + 40 uncategorized; focus 70
  EXPECT_EQ(report("2025-03-30T00:00:00Z", "2025-03-30T23:59:59Z"),
            R"(ok:{"totalSeconds":440,"productivePercentage":46,"unproductivePercentage":12,)"
            R"("neutralPercentage":44,"productiveSeconds":200,"unproductiveSeconds":50,)"
            R"("focusedSeconds":70,"focusedPercentage":16,"neutralSeconds":190})");
  // Focused time alone: 30 / 0 is +inf, which saturates.
  EXPECT_EQ(report("2025-04-01T00:00:00Z", "2025-04-01T23:59:59Z"),
            R"(ok:{"totalSeconds":0,"productivePercentage":0,"unproductivePercentage":0,)"
            R"("neutralPercentage":0,"productiveSeconds":0,"unproductiveSeconds":0,)"
            R"("focusedSeconds":30,"focusedPercentage":9223372036854775807,"neutralSeconds":0})");
  const std::string zeros =
      R"(ok:{"totalSeconds":0,"productivePercentage":0,"unproductivePercentage":0,)"
      R"("neutralPercentage":0,"productiveSeconds":0,"unproductiveSeconds":0,)"
      R"("focusedSeconds":0,"focusedPercentage":0,"neutralSeconds":0})";
  EXPECT_EQ(report("2025-05-01T00:00:00Z", "2025-05-01T23:59:59Z"), zeros);
  EXPECT_EQ(report("2025-03-31T00:00:00Z", "2025-03-29T00:00:00Z"), zeros);

  exec("INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created) VALUES"
       " (10, 9223372036854775807, '2025-06-01'), (12, 1, '2025-06-01');");
  EXPECT_EQ(report("2025-06-01T00:00:00Z", "2025-06-01T23:59:59Z"), "err:integer overflow");
  exec("UPDATE daily_keyword_reports SET seconds = 1.5 WHERE date_created = '2025-06-01';");
  EXPECT_EQ(report("2025-06-01T00:00:00Z", "2025-06-01T23:59:59Z"),
            "err:Invalid column type Real at index: 0, name: seconds");
}

// Another program moves 100 s from the uncategorized total to a productive
// keyword's, in one transaction, just as the report's second statement
// starts: the report still adds up one committed state.
TEST_F(ReportTest, ProductivityReportReadsOneState) {
  ScopedTimeZone tz("UTC");
  db::Connection& shared = t.unlocked_connection();
  auto opened = db::Connection::open(shared.file_name());
  ASSERT_TRUE(opened) << opened.error_text();
  db::Connection other = std::move(opened).value();
  struct Mover {
    db::Connection* other;
    int statements = 0;
  } mover{&other};
  sqlite3_trace_v2(
      shared.raw(), SQLITE_TRACE_STMT,
      [](unsigned, void* data, void*, void*) -> int {
        auto* m = static_cast<Mover*>(data);
        if (++m->statements == 2)
          exec_or_fail(*m->other,
                       "BEGIN IMMEDIATE;"
                       "UPDATE daily_category_reports SET seconds = seconds - 100"
                       " WHERE category_id = 0 AND date_created = '2025-03-30';"
                       "UPDATE daily_keyword_reports SET seconds = seconds + 100"
                       " WHERE keyword_id = 10 AND date_created = '2025-03-30';"
                       "COMMIT;");
        return 0;
      },
      &mover);
  const std::string answer = ask("select_daily_productivity_reports",
                                 "{" + range("2025-03-30T00:00:00Z", "2025-03-30T23:59:59Z") + "}");
  sqlite3_trace_v2(shared.raw(), 0, nullptr, nullptr);
  ASSERT_GE(mover.statements, 2);
  // Either state adds up to 440 s in all; a mix of the two to 540 or 340.
  EXPECT_NE(answer.find(R"("totalSeconds":440)"), std::string::npos) << answer;
}

TEST(ProductivityArithmeticTest, PercentagesRoundUpIndependentlyAndSaturate) {
  auto p = make_productivity_report(10, 10, 10, 0);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->productive_percentage, 34);
  EXPECT_EQ(p->unproductive_percentage, 34);
  EXPECT_EQ(p->neutral_percentage, 34);
  EXPECT_EQ(percentage(30, 10), 300);  // focus can exceed the total
  EXPECT_EQ(percentage(0, 0), 0);
  EXPECT_EQ(percentage(5, 0), kMax);
  EXPECT_EQ(percentage(-5, 0), kMin);
  EXPECT_EQ(percentage(1, 3), 34);
  EXPECT_EQ(percentage(-1, 3), -33);
  EXPECT_EQ(saturating_i64(1e300), kMax);
  EXPECT_EQ(saturating_i64(9223372036854775808.0), kMax);
  EXPECT_EQ(saturating_i64(-9223372036854775808.0), kMin);
  EXPECT_EQ(saturating_i64(-1e300), kMin);
  EXPECT_FALSE(make_productivity_report(kMax, 1, 0, 0).ok());
  EXPECT_FALSE(make_productivity_report(0, kMin, -1, 0).ok());
}

// ---------------------------------------------------------------------------
// Timeline

db::Instant at(int64_t seconds) { return db::Instant(std::chrono::seconds(1735689600 + seconds)); }

TimelineEntry row(int64_t start, int64_t seconds, std::optional<bool> productivity,
                bool focused = false) {
  return TimelineEntry{at(start), at(start + seconds), seconds, productivity, focused};
}

std::string timeline_text(const std::vector<TimelineEntry>& rows) {
  auto t = build_timeline(rows);
  return t ? timeline_json_text(*t) : "err:" + t.error_text();
}

TEST(TimelinePassesTest, GroupDropAndMerge) {
  const auto P = std::optional<bool>(true), U = std::optional<bool>(false);
  const std::optional<bool> N;
  struct Case {
    const char* what;
    std::vector<TimelineEntry> rows;
    std::string expected;
  } cases[] = {
      {"no rows", {}, "[0,0,[]]"},
      {"one row",
       {row(0, 100, P)},
       R"([100,100,[{"dateFrom":"2025-01-01T00:00:00Z","dateTo":"2025-01-01T00:01:40Z",)"
       R"("seconds":100,"isProductive":true,"isFocused":false}]])"},
      {"a short group drops and its neighbours merge",
       {row(0, 100, P), row(100, 10, U), row(110, 50, P)},
       R"([160,100,[{"dateFrom":"2025-01-01T00:00:00Z","dateTo":"2025-01-01T00:02:40Z",)"
       R"("seconds":150,"isProductive":true,"isFocused":false}]])"},
      {"exactly a fifth passes",
       {row(0, 100, P), row(100, 20, U)},
       R"([120,100,[{"dateFrom":"2025-01-01T00:00:00Z","dateTo":"2025-01-01T00:01:40Z",)"
       R"("seconds":100,"isProductive":true,"isFocused":false},)"
       R"({"dateFrom":"2025-01-01T00:01:40Z","dateTo":"2025-01-01T00:02:00Z","seconds":20,)"
       R"("isProductive":false,"isFocused":false}]])"},
      {"equal rows group, the latest row's end",
       {row(0, 10, P), row(10, 10, P), row(20, 10, P)},
       R"([30,30,[{"dateFrom":"2025-01-01T00:00:00Z","dateTo":"2025-01-01T00:00:30Z",)"
       R"("seconds":30,"isProductive":true,"isFocused":false}]])"},
      {"every row 0 seconds", {row(0, 0, P), row(0, 0, U)}, "[0,0,[]]"},
      {"neutral then focused: one group, focused",
       {row(0, 10, N), row(10, 10, N, true)},
       R"([20,20,[{"dateFrom":"2025-01-01T00:00:00Z","dateTo":"2025-01-01T00:00:20Z",)"
       R"("seconds":20,"isProductive":null,"isFocused":true}]])"},
      {"focused then neutral: one group, not focused",
       {row(0, 10, N, true), row(10, 10, N)},
       R"([20,20,[{"dateFrom":"2025-01-01T00:00:00Z","dateTo":"2025-01-01T00:00:20Z",)"
       R"("seconds":20,"isProductive":null,"isFocused":false}]])"},
      {"a span ending before its start counts negative",
       {row(0, 100, P), row(100, -30, U)},
       R"([70,100,[{"dateFrom":"2025-01-01T00:00:00Z","dateTo":"2025-01-01T00:01:40Z",)"
       R"("seconds":100,"isProductive":true,"isFocused":false}]])"},
      {"overflowing seconds", {row(0, kMax, P), row(0, 1, P)}, "err:integer overflow"},
      {"a group kept at first drops against a longer one after it",
       {row(0, 10, P), row(10, 3, U), row(13, 100, P), row(113, 19, U), row(132, 20, P)},
       R"([152,100,[{"dateFrom":"2025-01-01T00:00:13Z","dateTo":"2025-01-01T00:02:32Z",)"
       R"("seconds":120,"isProductive":true,"isFocused":false}]])"},
      {"only spans ending before their start: a negative total",
       {row(0, -30, P), row(100, -5, U)}, "[-35,0,[]]"},
      {"fractions of 9 and 6 digits, unproductive and focused",
       {TimelineEntry{at(0) + std::chrono::nanoseconds(1), at(5) + std::chrono::microseconds(250), 5,
                    U, true}},
       R"([5,5,[{"dateFrom":"2025-01-01T00:00:00.000000001Z",)"
       R"("dateTo":"2025-01-01T00:00:05.000250Z","seconds":5,"isProductive":false,)"
       R"("isFocused":true}]])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(timeline_text(c.rows), c.expected);
  }
}

TEST_F(SelectTest, TimelineOverStoredSpans) {
  trigger(1, "2025-05-01 07:59:59+00:00", "2025-05-01 08:05:00+00:00");  // starts before
  trigger(2, "2025-05-01 08:00:00+00:00", "2025-05-01 08:01:40+00:00");
  link(2, 10);
  trigger(3, "2025-05-01 08:01:40+00:00", "2025-05-01 08:01:50+00:00");
  link(3, 12);
  trigger(4, "2025-05-01 08:01:50.500+00:00", "2025-05-01 08:02:40.750+00:00");  // 50.25 s
  link(4, 10);
  trigger(5, "2025-05-01 11:59:00+00:00", "2025-05-01 12:00:01+00:00");  // ends after
  const std::string range = R"({"from":"2025-05-01T08:00:00Z","to":"2025-05-01T12:00:00Z"})";
  EXPECT_EQ(ask("select_timeline_triggers", range),
            R"(ok:[160,100,[{"dateFrom":"2025-05-01T08:00:00Z","dateTo":"2025-05-01T08:02:40.750Z",)"
            R"("seconds":150,"isProductive":true,"isFocused":false}]])");

  // A focused span counts as neutral whatever its keyword; a span with two
  // keywords gives two rows and counts twice.
  trigger(6, "2025-05-01 09:00:00+00:00", "2025-05-01 09:00:30+00:00");
  link(6, 11);
  trigger(7, "2025-05-01 09:00:30+00:00", "2025-05-01 09:01:00+00:00");
  link(7, 10);
  exec("INSERT INTO focused_triggers(trigger_id) VALUES (7);");
  const std::string later = R"({"from":"2025-05-01T09:00:00Z","to":"2025-05-01T09:30:00Z"})";
  EXPECT_EQ(ask("select_timeline_triggers", later),
            R"(ok:[60,60,[{"dateFrom":"2025-05-01T09:00:00Z","dateTo":"2025-05-01T09:01:00Z",)"
            R"("seconds":60,"isProductive":null,"isFocused":true}]])");
  trigger(8, "2025-05-01 09:01:00+00:00", "2025-05-01 09:02:00+00:00");
  link(8, 10);
  link(8, 12);
  Json t = ask_json("select_timeline_triggers", later);
  EXPECT_EQ(t[0], 180);

  // A text in neither stored form ends the command; as text it sorts after
  // every date, and the span still ends inside the range, so it is read.
  exec("UPDATE triggers SET date_from = 'soon' WHERE id = 8;");
  EXPECT_EQ(ask("select_timeline_triggers", later),
            "err:Conversion error from type Text at index: 0, input contains invalid characters");
  EXPECT_EQ(ask("select_timeline_triggers", R"({"from":"2025-05-01T09:00:00Z","to":"zzz"})"),
            "err:invalid args `to` for command `select_timeline_triggers`: input contains invalid "
            "characters");

  // Whole seconds between instants centuries apart, truncated toward zero.
  exec("DELETE FROM triggers;");
  trigger(9, "1700-01-01 00:00:00.750+00:00", "2250-01-01 00:00:00.500+00:00");
  EXPECT_EQ(ask("select_timeline_triggers",
                R"({"from":"1700-01-01T00:00:00Z","to":"2250-01-01T00:00:01Z"})"),
            R"(ok:[17356291199,17356291199,[{"dateFrom":"1700-01-01T00:00:00.750Z",)"
            R"("dateTo":"2250-01-01T00:00:00.500Z","seconds":17356291199,"isProductive":null,)"
            R"("isFocused":false}]])");
  // The pages of such a window list it too.
  exec("INSERT INTO uncategorized_triggers VALUES (9);");
  for (const char* command :
       {"select_triggers_with_pagination", "select_uncategorized_triggers_with_pagination"}) {
    SCOPED_TRACE(command);
    Json page = ask_json(command, R"({"from":"1700-01-01T00:00:00Z","to":"2250-01-01T00:00:01Z",)"
                                  R"("currentPage":1,"limit":5})");
    EXPECT_EQ(page[0], 1);
    ASSERT_EQ(page[1].size(), 1u);
    EXPECT_EQ(page[1][0]["id"], 9);
  }
}

// A window of 31 days that ends at a local midnight M and the same window
// ending a second earlier cover the same spans, cut the same way (the
// range's last second counts up to the midnight after it), as long as
// nothing starts or ends within that second: their timelines are the same,
// over odd stored values and ids in any order too.
class WideTimelineTest : public SelectTest {
 protected:
  // The two answers for the 31 days that end at the local midnight `m`.
  std::pair<std::string, std::string> both_ways(db::Instant m) {
    const db::Instant from = m - std::chrono::hours(24 * 31);
    auto args = [&](db::Instant to) {
      return Json{{"from", db::format_answer_instant(from)}, {"to", db::format_answer_instant(to)}}
          .dump();
    };
    return {ask("select_timeline_triggers", args(m)),
            ask("select_timeline_triggers", args(m - std::chrono::seconds(1)))};
  }

  // Spans from two days before the window to two days after it: mostly
  // short and back to back, some sharing a start, some long (up to 30 h)
  // or ending before they start; fractions of 0, 3, 6 and 9 digits; about
  // a quarter unlinked, a fifth focused, some with two keywords or the one
  // without productivity. Nothing starts or ends in the second before `m`,
  // and no span that ends before it starts comes near it.
  void fill(db::Instant m) {
    using std::chrono::nanoseconds;
    using std::chrono::seconds;
    uint64_t x = 777;
    auto next = [&] {
      x = x * 6364136223846793005ULL + 1442695040888963407ULL;
      return x >> 33;
    };
    const int64_t fractions[] = {0, 250000000, 125000, 1, 500000000};
    const db::Instant first = m - std::chrono::hours(24 * 33);
    const db::Instant last = m + std::chrono::hours(48);
    auto clear_of_m = [&](db::Instant t) { return t <= m - seconds(1) || t > m; };
    std::string sql = "BEGIN;";
    db::Instant start = first, previous_start = first;
    for (int id = 1; start < last; ++id) {
      const uint64_t kind = next() % 100;
      auto fraction = [&](db::Instant t) {
        return std::chrono::floor<seconds>(t) + nanoseconds(fractions[next() % 5]);
      };
      db::Instant from = kind < 8 ? previous_start : start;
      if (kind >= 8 && kind < 12) from = fraction(from + seconds(next() % 7200));  // a gap
      db::Instant to = fraction(from + seconds(next() % 900));
      if (kind >= 12 && kind < 15) to = fraction(from + seconds(3600 + next() % 104400));
      const bool backwards = kind >= 15 && kind < 18;
      if (backwards) to = fraction(from - seconds(1 + next() % 7200));
      if (!clear_of_m(from) || !clear_of_m(to) ||
          (backwards && from > m - std::chrono::hours(3) && to < m + std::chrono::hours(3))) {
        start = m + seconds(1 + next() % 30);
        continue;
      }
      previous_start = from;
      if (!backwards) start = to;
      const std::string n = std::to_string(id);
      sql += "INSERT INTO triggers(id, title, date_from, date_to) VALUES (" + n + ", 'w', '" +
             db::format_stored_instant(from) + "', '" + db::format_stored_instant(to) + "');";
      const uint64_t links = next() % 20;
      if (links < 5) continue;  // unlinked
      if (links < 9) sql += "INSERT INTO focused_triggers VALUES (" + n + ");";
      sql += "INSERT INTO trigger_keywords(trigger_id, keyword_id) VALUES (" + n + ", " +
             std::to_string(10 + next() % 3) + ");";
      if (links >= 17)
        sql += "INSERT OR IGNORE INTO trigger_keywords(trigger_id, keyword_id) VALUES (" + n +
               ", " + std::to_string(10 + next() % 3) + ");";
    }
    exec(sql + "COMMIT;");
  }
};

TEST_F(WideTimelineTest, AMidnightAndTheSecondBeforeItGiveOneAnswer) {
  ScopedTimeZone zone("Europe/Berlin");
  // Local midnights after a month that holds a change of the clock.
  for (const char* midnight : {"2025-04-01T00:00:00+02:00", "2025-11-01T00:00:00+01:00"}) {
    SCOPED_TRACE(midnight);
    const db::Instant m = *db::parse_rfc3339(midnight);
    exec("DELETE FROM focused_triggers; DELETE FROM trigger_keywords; DELETE FROM triggers;");
    fill(m);
    auto [at_midnight, a_second_before] = both_ways(m);
    ASSERT_EQ(at_midnight.substr(0, 4), "ok:[");
    EXPECT_GT(at_midnight.size(), 200u);
    EXPECT_EQ(at_midnight, a_second_before);
  }
}

TEST_F(WideTimelineTest, OddStoredValuesGiveOneAnswer) {
  const db::Instant m = *db::parse_rfc3339("2025-04-01T00:00:00Z");
  fill(m);
  // A focus mark stored as a real still marks its span, a link to a real
  // trigger id or to a keyword id that is no integer finds nothing.
  exec("PRAGMA foreign_keys = OFF;"
       "INSERT INTO focused_triggers SELECT CAST(id AS REAL) FROM triggers WHERE id % 7 = 0"
       " AND id NOT IN (SELECT trigger_id FROM focused_triggers);"
       "INSERT INTO trigger_keywords(trigger_id, keyword_id) SELECT id + 0.5, 10 FROM triggers"
       " WHERE id % 5 = 0;"
       "INSERT INTO trigger_keywords(trigger_id, keyword_id) SELECT id, '12x' FROM triggers"
       " WHERE id % 3 = 0;"
       "INSERT INTO trigger_keywords(trigger_id, keyword_id) SELECT id, 10.5 FROM triggers"
       " WHERE id % 4 = 0;");
  auto [at_midnight, a_second_before] = both_ways(m);
  ASSERT_EQ(at_midnight.substr(0, 4), "ok:[");
  EXPECT_EQ(at_midnight, a_second_before);
}

TEST_F(WideTimelineTest, IdsThatDoNotFollowTheStartsGiveOneAnswer) {
  const db::Instant m = *db::parse_rfc3339("2025-04-01T00:00:00Z");
  // Each renumbers every span, its links and its focus mark alike; the new
  // ids are all above the old ones, so no two collide on the way.
  const std::string renumberings[] = {
      "1000000 - @",                                                // falling as the starts rise
      "(@ * 7919) % 100003 + 200000",                               // scattered
      "CASE WHEN @ % 2 = 0 THEN 300000 + @ ELSE 200000 + @ END",  // two runs
  };
  for (const std::string& to : renumberings) {
    SCOPED_TRACE(to);
    exec("DELETE FROM focused_triggers; DELETE FROM trigger_keywords; DELETE FROM triggers;");
    fill(m);
    auto renumber = [&](const std::string& column) {
      std::string e = to;
      for (size_t at; (at = e.find('@')) != std::string::npos;) e.replace(at, 1, column);
      return column + " = " + e;
    };
    exec("PRAGMA foreign_keys = OFF;"
         "UPDATE triggers SET " + renumber("id") + ";"
         "UPDATE trigger_keywords SET " + renumber("trigger_id") + ";"
         "UPDATE focused_triggers SET " + renumber("trigger_id") + ";"
         "PRAGMA foreign_keys = ON;");
    auto [at_midnight, a_second_before] = both_ways(m);
    ASSERT_EQ(at_midnight.substr(0, 4), "ok:[");
    EXPECT_GT(at_midnight.size(), 200u);
    EXPECT_EQ(at_midnight, a_second_before);
  }
}

TEST_F(WideTimelineTest, ValuesThatDoNotConvertGiveTheStatementsError) {
  const db::Instant m = *db::parse_rfc3339("2025-04-01T00:00:00Z");
  struct Case {
    const char* sql;
    const char* error;
  } cases[] = {
      // As text it sorts after every date; the span still ends in the range.
      {"UPDATE triggers SET date_from = 'soon' WHERE id = (SELECT MAX(id) / 2 FROM triggers);",
       "err:Conversion error from type Text at index: 0, input contains invalid characters"},
      {"UPDATE triggers SET date_to = date_to || 'x' WHERE id = (SELECT MAX(id) / 2 FROM triggers);",
       "err:Conversion error from type Text at index: 1, trailing input"},
      {"UPDATE triggers SET date_to = 5 WHERE id = (SELECT MAX(id) / 2 FROM triggers);",
       "err:Invalid column type Integer at index: 1, name: date_to"},
      {"UPDATE keywords SET is_productive = 'yes' WHERE id = 10;",
       "err:Invalid column type Text at index: 3, name: is_productive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    exec("DELETE FROM focused_triggers; DELETE FROM trigger_keywords; DELETE FROM triggers;"
         "UPDATE keywords SET is_productive = 1 WHERE id = 10;");
    fill(m);
    exec(c.sql);
    auto [at_midnight, a_second_before] = both_ways(m);
    EXPECT_EQ(at_midnight, c.error);
    EXPECT_EQ(a_second_before, c.error);
  }
}

// A wide timeline while another program commits to the same file: every
// answer is the timeline of the state before a commit or after it, never a
// mix of the two.
TEST_F(SelectTest, AWideTimelineReadsOneSnapshotWhileAnotherProgramCommits) {
  ScopedTimeZone tz("UTC");
  // 20,000 spans of 3 minutes over about 42 days, productive and
  // unproductive in runs of five.
  exec("BEGIN;"
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
       " INSERT INTO triggers(id, title, date_from, date_to) SELECT i, 'w',"
       " strftime('%Y-%m-%d %H:%M:%S+00:00', 1740787200 + i * 180, 'unixepoch'),"
       " strftime('%Y-%m-%d %H:%M:%S+00:00', 1740787200 + i * 180 + 180, 'unixepoch') FROM n;"
       "INSERT INTO trigger_keywords(trigger_id, keyword_id)"
       " SELECT id, CASE WHEN id / 5 % 2 = 0 THEN 10 ELSE 12 END FROM triggers;"
       "COMMIT;");
  // The two states the other program moves between: every third span
  // focused, or none.
  const std::string focus_some =
      "BEGIN; INSERT INTO focused_triggers SELECT id FROM triggers WHERE id % 3 = 0; COMMIT;";
  const std::string focus_none = "DELETE FROM focused_triggers;";
  const std::string year =
      R"({"from":"2025-01-01T00:00:00Z","to":"2025-12-31T23:59:59Z"})";
  exec(focus_some);
  const std::string some = ask("select_timeline_triggers", year);
  exec(focus_none);
  const std::string none = ask("select_timeline_triggers", year);
  ASSERT_EQ(some.substr(0, 4), "ok:[");
  ASSERT_NE(some, none);

  auto other = db::Connection::open((t.app->data_dir / config::kDatabaseFileName).string());
  ASSERT_TRUE(other.ok()) << other.error_text();
  std::atomic<bool> reading_done{false};
  std::atomic<int> commits{0};
  std::string writer_error;
  std::thread writer([&] {
    // Bounded: it stops when the reads are done, or after this many commits.
    for (int i = 0; i < 100000 && !reading_done; ++i) {
      Status s = other->exec_batch(i % 2 == 0 ? focus_some : focus_none);
      if (!s) {
        writer_error = s.error_text();
        break;
      }
      ++commits;
    }
    reading_done = true;
  });
  // The reads begin once the writer commits; each then overlaps its loop.
  while (commits < 1 && writer_error.empty() && !reading_done) std::this_thread::yield();
  int torn = 0;
  const int reads = 30;
  for (int i = 0; i < reads; ++i) {
    const std::string got = ask("select_timeline_triggers", year);
    if (got != some && got != none) ++torn;
  }
  reading_done = true;
  writer.join();
  EXPECT_EQ(writer_error, "");
  EXPECT_GT(commits.load(), 1);
  EXPECT_EQ(torn, 0) << "of " << reads << " timelines read while " << commits.load()
                     << " commits landed";
}

// ---------------------------------------------------------------------------
// Day views: a span over a local midnight shows on both days, cut there.

class DayViewTest : public SelectTest {
 protected:
  struct Span {
    int64_t id;
    // Offsets in seconds from the day's first (a) or next (b) midnight.
    char from_base;
    int64_t from;
    char to_base;
    int64_t to;
  };
  // Around a day D with local midnights M1 (its start) and M2 (the next
  // day's start), ids in the order a tracker writes them.
  static constexpr Span kSpans[] = {
      {1, 'a', -600, 'a', 0},           // ends at M1: the day before only
      {2, 'a', -7200, 'a', 3600},       // 3 h over M1: found as a long span
      {3, 'a', -300, 'a', 300},         // 10 min over M1
      {4, 'a', -7200, 'b', 7200},       // covers the whole day and more
      {5, 'a', 3600, 'a', 7200},        // inside
      {6, 'b', -600, 'b', 0},           // ends at M2: day D only
      {7, 'b', -5400, 'b', 1200},       // the film, 22:30 to 00:20
      {8, 'b', 1200, 'b', 1500},        // after the film
  };

  db::Instant m1, m2;
  db::Instant point(char base, int64_t offset) const {
    return (base == 'a' ? m1 : m2) + std::chrono::seconds(offset);
  }
  void store(const char* day) {
    m1 = *db::local_day_start(day);
    m2 = db::next_local_midnight(m1);
    exec("DELETE FROM triggers;");
    for (const Span& s : kSpans)
      trigger(s.id, db::format_stored_instant(point(s.from_base, s.from)),
              db::format_stored_instant(point(s.to_base, s.to)));
  }
  // "id:from..to" per listed span, newest first, and the timeline's total.
  std::pair<std::vector<std::string>, int64_t> view(db::Instant from, db::Instant to) {
    Json range = {{"from", db::format_answer_instant(from)}, {"to", db::format_answer_instant(to)}};
    Json page = ask_json("select_triggers_with_pagination",
                         with(range, {{"currentPage", 1}, {"limit", 100}}).dump());
    std::vector<std::string> rows;
    for (const auto& r : page[1])
      rows.push_back(std::to_string(r["id"].get<int64_t>()) + ":" +
                     r["dateFrom"].get<std::string>() + ".." + r["dateTo"].get<std::string>());
    EXPECT_EQ(page[0], rows.empty() ? 0 : 1);
    Json timeline = ask_json("select_timeline_triggers", range.dump());
    return {rows, timeline[0].get<int64_t>()};
  }
  static Json with(Json base, const Json& more) {
    for (auto& [k, v] : more.items()) base[k] = v;
    return base;
  }
  std::string piece(int64_t id, db::Instant from, db::Instant to) const {
    return std::to_string(id) + ":" + db::format_answer_instant(from) + ".." +
           db::format_answer_instant(to);
  }
};

TEST_F(DayViewTest, SpansOverMidnightShowOnBothDaysCutThere) {
  using std::chrono::seconds;
  struct Case {
    const char* tz;
    const char* day;
    int64_t hours;  // the day's length
  } cases[] = {
      {"UTC", "2025-06-14", 24},
      {"Europe/Berlin", "2025-06-14", 24},
      {"Europe/Berlin", "2025-03-30", 23},     // spring forward
      {"Europe/Berlin", "2025-10-26", 25},     // fall back
      {"America/New_York", "2025-06-14", 24},
      {"America/New_York", "2025-11-02", 25},  // fall back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + c.day);
    ScopedTimeZone tz(c.tz);
    store(c.day);
    ASSERT_EQ(m2 - m1, std::chrono::hours(c.hours));
    auto whole = [](db::Instant a, db::Instant b) { return db::whole_seconds_between(a, b); };

    // Day D as the dashboard asks for it: 00:00:00 to 23:59:59.
    auto [day, day_total] = view(m1, m2 - seconds(1));
    EXPECT_EQ(day, (std::vector<std::string>{
                       piece(7, point('b', -5400), m2), piece(6, point('b', -600), m2),
                       piece(5, point('a', 3600), point('a', 7200)), piece(4, m1, m2),
                       piece(3, m1, point('a', 300)), piece(2, m1, point('a', 3600))}));
    EXPECT_EQ(day_total, 5400 + 600 + 3600 + whole(m1, m2) + 300 + 3600);

    // The next day holds the film's last 20 minutes and what follows.
    auto [next, next_total] = view(m2, db::next_local_midnight(m2) - seconds(1));
    EXPECT_EQ(next, (std::vector<std::string>{piece(8, point('b', 1200), point('b', 1500)),
                                              piece(7, m2, point('b', 1200)),
                                              piece(4, m2, point('b', 7200))}));
    EXPECT_EQ(next_total, 300 + 1200 + 7200);

    // Blocks chosen on the timeline bound the table one second either side:
    // the film's piece of the next day, without its neighbours.
    EXPECT_EQ(view(m2 - seconds(1), point('b', 1201)).first,
              (std::vector<std::string>{piece(7, m2, point('b', 1200))}));
    // A stretch with no midnight in it lists only what lies inside.
    EXPECT_EQ(view(point('a', 3599), point('a', 7201)).first,
              (std::vector<std::string>{piece(5, point('a', 3600), point('a', 7200))}));
  }
}

// ---------------------------------------------------------------------------
// Trigger pages

class PageTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    // 35 spans of 30 s, one a minute from 10:00; id 35 is the newest.
    std::string sql = "BEGIN;";
    for (int i = 1; i <= 35; ++i) {
      auto from = db::format_stored_instant(at(151 * 86400 + 36000 + (i - 1) * 60));
      auto to = db::format_stored_instant(at(151 * 86400 + 36000 + (i - 1) * 60 + 30));
      sql += "INSERT INTO triggers(id, title, url, executable_name, date_from, date_to) VALUES (" +
             std::to_string(i) + ", 'T" + std::to_string(i) + "', 'https://x.test/" +
             std::to_string(i) + "', '/usr/bin/app', '" + from + "', '" + to + "');";
    }
    exec(sql + "COMMIT;");
  }
  std::string page(int64_t current, int64_t limit) {
    return ask("select_triggers_with_pagination",
               Json{{"from", "2025-06-01T10:00:00Z"},
                    {"to", "2025-06-01T11:00:00Z"},
                    {"currentPage", current},
                    {"limit", limit}}
                   .dump());
  }
  Json page_json(int64_t current, int64_t limit) {
    return Json::parse(page(current, limit).substr(3));
  }
};

TEST_F(PageTest, OneTriggerRowInFull) {
  exec("UPDATE triggers SET title = NULL, date_from = '2025-06-01 10:34:00.123456+00:00' "
       "WHERE id = 35;");
  link(35, 12);
  Json first = page_json(1, 17)[1][0];
  EXPECT_EQ(first.dump(),
            R"({"id":35,"title":null,"url":"https://x.test/35","bundleIdentifier":null,)"
            R"("executableName":"/usr/bin/app","keywords":[)" +
                kBeta +
                R"(],"dateFrom":"2025-06-01T10:34:00.123456Z","dateTo":"2025-06-01T10:34:30Z"})");
  EXPECT_EQ(page_json(1, 17)[1][1]["keywords"].dump(), "[]");
}

TEST_F(PageTest, PageArithmetic) {
  auto ids = [&](int64_t current, int64_t limit) {
    Json p = page_json(current, limit);
    std::vector<int64_t> out{p[0].get<int64_t>()};
    for (const auto& r : p[1]) out.push_back(r["id"].get<int64_t>());
    return out;
  };
  EXPECT_EQ(ids(3, 17), (std::vector<int64_t>{3, 1}));
  EXPECT_EQ(ids(4, 17), (std::vector<int64_t>{3}));
  EXPECT_EQ(ids(2, 17).size(), 18u);
  EXPECT_EQ(ids(2, 17)[1], 18);
  EXPECT_EQ(ids(0, 17), ids(1, 17));
  EXPECT_EQ(ids(-5, 17), ids(1, 17));
  EXPECT_EQ(ids(1, kMax).size(), 36u);
  EXPECT_EQ(ids(1, kMax)[0], 1);
  exec("DELETE FROM triggers WHERE id = 1;");
  EXPECT_EQ(ids(1, 17)[0], 2);  // 34 rows

  EXPECT_EQ(page(1, 0), "err:limit must be 1 or more, got 0");
  EXPECT_EQ(page(1, -1), "err:limit must be 1 or more, got -1");
  EXPECT_EQ(page(kMax, 17),
            "err:page out of range: limit 17 times page 9223372036854775807 overflows");
  EXPECT_EQ(page(kMin, 1),
            "err:page out of range: limit 1 times page -9223372036854775808 overflows");
}

TEST_F(PageTest, RangeBoundsAreInclusiveAndSpansAreNotClipped) {
  auto count = [&](const char* from, const char* to) {
    return ask("select_triggers_with_pagination",
               Json{{"from", from}, {"to", to}, {"currentPage", 1}, {"limit", 1}}.dump());
  };
  // Span 1 is 10:00:00..10:00:30.
  EXPECT_EQ(count("2025-06-01T10:00:00Z", "2025-06-01T10:00:30Z").substr(0, 6), "ok:[1,");
  EXPECT_EQ(count("2025-06-01T10:00:01Z", "2025-06-01T10:00:30Z"), "ok:[0,[]]");
  EXPECT_EQ(count("2025-06-01T10:00:00Z", "2025-06-01T10:00:29Z"), "ok:[0,[]]");
  EXPECT_EQ(count("2025-06-01T12:00:00+02:00", "2025-06-01T12:00:30+02:00").substr(0, 6),
            "ok:[1,");
  EXPECT_EQ(count("2025-06-01T11:00:00Z", "2025-06-01T10:00:00Z"), "ok:[0,[]]");
}

TEST_F(PageTest, KeywordAndCategoryPages) {
  // Keyword 10 on spans 5, 20 and 30; span 20 ends last.
  link(5, 10);
  link(20, 10);
  link(30, 10);
  exec("UPDATE triggers SET date_to = '2025-06-01 23:00:00+00:00' WHERE id = 20;");
  Json p = ask_json("select_keyword_triggers_with_pagination",
                    R"({"keywordId":10,"currentPage":1,"limit":17})");
  ASSERT_EQ(p[1].size(), 3u);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1][0]["id"], 20);
  EXPECT_EQ(p[1][1]["id"], 30);
  EXPECT_EQ(p[1][2]["id"], 5);
  EXPECT_EQ(ask("select_keyword_triggers_with_pagination",
                R"({"keywordId":10,"currentPage":1,"limit":0})"),
            "err:limit must be 1 or more, got 0");
  EXPECT_EQ(ask("select_keyword_triggers_with_pagination",
                R"({"keywordId":11,"currentPage":1,"limit":17})"),
            "ok:[0,[]]");

  // Work holds Zed and alpha: span 30 with both is one row listing both, span
  // 5 with Zed and Beta (Play) lists both as well.
  link(30, 11);
  link(5, 12);
  Json c = ask_json("select_category_triggers_with_pagination",
                    R"({"categoryId":2,"currentPage":1,"limit":2})");
  EXPECT_EQ(c[0], 2);  // 3 distinct spans, 2 a page
  ASSERT_EQ(c[1].size(), 2u);
  EXPECT_EQ(c[1][0]["id"], 30);
  EXPECT_EQ(c[1][1]["id"], 20);
  auto keyword_ids = [](const Json& r) {
    std::vector<int64_t> ids;
    for (const auto& k : r["keywords"]) ids.push_back(k["id"].get<int64_t>());
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  EXPECT_EQ(keyword_ids(c[1][0]), (std::vector<int64_t>{10, 11}));
  Json c2 = ask_json("select_category_triggers_with_pagination",
                     R"({"categoryId":2,"currentPage":2,"limit":2})");
  ASSERT_EQ(c2[1].size(), 1u);
  EXPECT_EQ(c2[1][0]["id"], 5);
  EXPECT_EQ(keyword_ids(c2[1][0]), (std::vector<int64_t>{10, 12}));
  EXPECT_EQ(c2[1][0]["title"], "T5");
  EXPECT_EQ(ask("select_category_triggers_with_pagination",
                R"({"categoryId":3,"currentPage":1,"limit":-3})"),
            "err:limit must be 1 or more, got -3");
}

TEST_F(PageTest, ABrokenStoredValueIsAnErrorNotAPartialPage) {
  exec("UPDATE triggers SET date_from = 'noon' WHERE id = 34;");
  // 'noon' sorts after every digit, so the range still finds it (its end is
  // inside), and reading it fails.
  EXPECT_EQ(page(1, 17), "err:Conversion error from type Text at index: 5, input contains "
                         "invalid characters");
  exec("UPDATE triggers SET date_from = '2025-06-01 10:33:00+00:00', date_to = 5 WHERE id = 34;");
  link(35, 10);
  exec("PRAGMA foreign_keys = OFF; INSERT INTO trigger_keywords(trigger_id, keyword_id) VALUES "
       "(35, 404); PRAGMA foreign_keys = ON;");
  // A link to a keyword that is gone maps a NULL keyword text.
  EXPECT_EQ(page(1, 17), "err:Invalid column type Null at index: 1, name: keyword");
}

// ---------------------------------------------------------------------------
// Uncategorized lists

class UncategorizedTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    std::string sql = "BEGIN;";
    for (int i = 1; i <= 150; ++i) {
      auto from = db::format_stored_instant(at(200 * 86400 + i * 60));
      auto to = db::format_stored_instant(at(200 * 86400 + i * 60 + 30));
      sql += "INSERT INTO triggers(id, title, date_from, date_to) VALUES (" + std::to_string(i) +
             ", 'U', '" + from + "', '" + to + "'); INSERT INTO uncategorized_triggers VALUES (" +
             std::to_string(i) + ");";
    }
    exec(sql + "COMMIT;");
  }
  Json all(int64_t current, int64_t limit) {
    return ask_json("select_all_uncategorized_triggers_with_pagination",
                    Json{{"currentPage", current}, {"limit", limit}}.dump());
  }
};

TEST_F(UncategorizedTest, AllWithPaginationAnswersTheRowCount) {
  Json p = all(2, 100);
  EXPECT_EQ(p[0], 150);
  ASSERT_EQ(p[1].size(), 50u);
  EXPECT_EQ(p[1][0]["id"], 50);
  EXPECT_EQ(p[1][49]["id"], 1);
  EXPECT_EQ(p[1][0]["keywords"].dump(), "[]");
  EXPECT_EQ(all(0, 100), all(1, 100));
  EXPECT_EQ(all(1, 0).dump(), "[150,[]]");
  EXPECT_EQ(all(1, -1)[1].size(), 150u);  // a negative limit is no limit here
  EXPECT_EQ(ask("select_all_uncategorized_triggers_with_pagination",
                R"({"currentPage":9223372036854775807,"limit":100})"),
            "err:page out of range: limit 100 times page 9223372036854775807 overflows");
  // A trigger deleted with its mark leaves both the number and the list.
  exec("DELETE FROM triggers WHERE id = 150;");
  EXPECT_EQ(all(1, 1).dump().substr(0, 15), R"([149,[{"id":149)");
  exec("DELETE FROM triggers;");
  EXPECT_EQ(all(1, 100).dump(), "[0,[]]");
}

TEST_F(UncategorizedTest, WithLimitAndStoredForms) {
  // Stored forms other than the tracker's own still read back as instants.
  exec("UPDATE triggers SET date_from = '2025-07-20 10:00:00', "
       "date_to = '2025-07-20T12:00:00.5-02:00' WHERE id = 150;");
  EXPECT_EQ(ask("select_all_uncategorized_triggers_with_limit", R"({"limit":1})"),
            R"(ok:[{"id":150,"title":"U","url":null,"bundleIdentifier":null,"executableName":null,)"
            R"("keywords":[],"dateFrom":"2025-07-20T10:00:00Z","dateTo":"2025-07-20T14:00:00.500Z"}])");
  Json three = ask_json("select_all_uncategorized_triggers_with_limit", R"({"limit":3})");
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[2]["id"], 148);
  EXPECT_EQ(ask("select_all_uncategorized_triggers_with_limit", R"({"limit":0})"), "ok:[]");
  EXPECT_EQ(ask_json("select_all_uncategorized_triggers_with_limit", R"({"limit":-1})").size(),
            150u);
  exec("UPDATE triggers SET date_to = x'00' WHERE id = 149;");
  EXPECT_EQ(ask("select_all_uncategorized_triggers_with_limit", R"({"limit":3})"),
            "err:Invalid column type Blob at index: 6, name: date_to");
}

TEST_F(UncategorizedTest, RangePages) {
  // Spans 1..150 start at i minutes past midnight of day 200 (20 July).
  auto range_page = [&](int64_t current, int64_t limit) {
    return ask("select_uncategorized_triggers_with_pagination",
               Json{{"from", "2025-07-20T00:01:00Z"},
                    {"to", "2025-07-20T01:41:30Z"},  // span 101 ends here
                    {"currentPage", current},
                    {"limit", limit}}
                   .dump());
  };
  Json second = Json::parse(range_page(2, 100).substr(3));
  EXPECT_EQ(second[0], 2);
  ASSERT_EQ(second[1].size(), 1u);
  EXPECT_EQ(second[1][0]["id"], 1);
  EXPECT_EQ(second[1][0]["keywords"].dump(), "[]");
  EXPECT_EQ(range_page(1, 0), "err:limit must be 1 or more, got 0");
  EXPECT_EQ(ask("select_uncategorized_triggers_with_pagination",
                R"({"from":"2026-01-01T00:00:00Z","to":"2026-01-02T00:00:00Z","currentPage":1,"limit":5})"),
            "ok:[0,[]]");
}

// ---------------------------------------------------------------------------
// Every list against its plain statement, in the states a user's data
// reaches: each page a user can turn to holds the plain statement's rows
// for it, and each answer's number is the plain count.

std::vector<int64_t> ids_of(const Json& rows) {
  std::vector<int64_t> ids;
  for (const auto& r : rows) ids.push_back(r["id"].get<int64_t>());
  return ids;
}

class ListsTest : public SelectTest {
 protected:
  static constexpr int64_t kLimit = 17;

  // Spans as the tracker writes them from `start`: back to back, mostly a
  // few seconds to a minute long, now and then one of hours (a film, a long
  // call) or a pause of minutes away; instants with 0, 3, 6 or 9 fraction
  // digits. Each is linked to the keywords its window matched (a few to
  // two, of one category or of two), or marked uncategorized when it matched
  // none; some were in focus mode. `usual` is the keyword of most windows.
  // Written with foreign keys on, ids given by SQLite.
  void track(db::Instant start, int spans, uint64_t seed, int64_t usual = 10) {
    using namespace std::chrono;
    uint64_t x = seed;
    auto next = [&] {
      x = x * 6364136223846793005ULL + 1442695040888963407ULL;
      return x >> 33;
    };
    const nanoseconds fractions[] = {0ns, 250ms, 125us, 1ns};
    db::Connection& conn = t.unlocked_connection();
    exec("BEGIN;");
    auto prepared = [&](const char* sql) { return std::move(conn.prepare(sql)).value(); };
    db::Statement span = prepared(
        "INSERT INTO triggers(title, executable_name, date_from, date_to) VALUES "
        "('w', '/usr/bin/app', ?1, ?2);");
    db::Statement link =
        prepared("INSERT INTO trigger_keywords(trigger_id, keyword_id) VALUES (?1, ?2);");
    db::Statement mark = prepared("INSERT INTO uncategorized_triggers(trigger_id) VALUES (?1);");
    db::Statement focus = prepared("INSERT INTO focused_triggers(trigger_id) VALUES (?1);");
    auto run = [](db::Statement& s, auto... args) {
      ASSERT_TRUE(s.reset().ok());
      ASSERT_TRUE(s.bind_all(args...).ok());
      auto stepped = s.step();
      ASSERT_TRUE(stepped.ok()) << stepped.error_text();
    };
    db::Instant from = start;
    for (int i = 0; i < spans; ++i) {
      if (next() % 100 == 0) from += seconds(60 + next() % 540);  // away for a while
      const seconds length(next() % 2000 == 0 ? 3600 + next() % 7200 : 2 + next() % 46);
      const db::Instant to = floor<seconds>(from + length) + fractions[next() % 4];
      run(span, db::format_stored_instant(from), db::format_stored_instant(to));
      const int64_t id = sqlite3_last_insert_rowid(conn.raw());
      const uint64_t kind = next() % 100;
      std::vector<int64_t> keywords;
      if (kind < 20) run(mark, id);
      else if (kind < 58) keywords = {10};
      else if (kind < 70) keywords = {12};
      else if (kind < 76) keywords = {10, 12};
      else if (kind < 80) keywords = {10, 11};
      else if (kind < 84) keywords = {11};
      else keywords = {usual};
      for (int64_t k : keywords) run(link, id, k);
      if (!keywords.empty() && next() % 8 == 0) run(focus, id);
      from = to;
    }
    exec("COMMIT;");
  }

  static db::Instant instant(const char* rfc3339) { return *db::parse_rfc3339(rfc3339); }
  static std::string stored(db::Instant i) { return db::format_stored_instant(i); }

  // A range of the day views as the page asks for it, and the same bounds
  // with the local midnights its pieces are cut at, for the plain statement.
  struct Range {
    const char* what;
    db::Instant from, to;
    Json args() const {
      return {{"from", db::format_answer_instant(from)}, {"to", db::format_answer_instant(to)}};
    }
    db::Instant first_midnight() const {
      return db::next_local_midnight(from - std::chrono::nanoseconds(1));
    }
    db::Instant last_midnight() const {
      return *db::local_day_start(db::local_day(to + std::chrono::seconds(1)));
    }
  };
  static Range day(const char* what, const char* local_day) {
    const db::Instant start = *db::local_day_start(local_day);
    return {what, start, db::next_local_midnight(start) - std::chrono::seconds(1)};
  }

  // One list: its command and arguments, the plain statement's whole list
  // of ids in order, and whether the answer's number counts rows (or pages).
  struct List {
    std::string what;
    std::string command;
    Json args;
    std::function<std::vector<int64_t>()> plain;
    bool counts_rows = false;
  };

  std::vector<List> lists(const std::vector<Range>& ranges) {
    std::vector<List> out;
    for (const Range& r : ranges) {
      // The day view's rows: the spans wholly inside, and the pieces of
      // those over the range's first and last midnight that keep some time.
      const auto [from, to] = std::make_pair(stored(r.from), stored(r.to));
      const auto [m1, m2] = std::make_pair(stored(r.first_midnight()), stored(r.last_midnight()));
      out.push_back({std::string("the activity table of ") + r.what,
                     "select_triggers_with_pagination", r.args(), [=, this] {
                       return column_ids(
                           "SELECT id FROM triggers WHERE (date_from >= ?1 AND date_to <= ?2) OR "
                           "(date_from < ?1 AND date_to > ?3 AND (date_to <= ?2 OR ?3 < ?4)) OR "
                           "(date_to > ?2 AND date_from >= ?1 AND date_from < ?4 AND "
                           "date_from < date_to) ORDER BY id DESC;",
                           from, to, m1, m2);
                     }});
      out.push_back({std::string("the uncategorized spans of ") + r.what,
                     "select_uncategorized_triggers_with_pagination", r.args(), [=, this] {
                       return column_ids(
                           "SELECT triggers.id FROM uncategorized_triggers INNER JOIN triggers ON "
                           "triggers.id = uncategorized_triggers.trigger_id WHERE date_from >= ?1 "
                           "AND date_to <= ?2 ORDER BY uncategorized_triggers.trigger_id DESC;",
                           from, to);
                     }});
    }
    out.push_back({"the Uncategorized dialog", "select_all_uncategorized_triggers_with_pagination",
                   Json::object(),
                   [this] {
                     return column_ids(
                         "SELECT uncategorized_triggers.trigger_id FROM uncategorized_triggers "
                         "INNER JOIN triggers ON uncategorized_triggers.trigger_id = triggers.id "
                         "ORDER BY uncategorized_triggers.trigger_id DESC;");
                   },
                   true});
    for (int64_t keyword : {10, 11, 12, 13}) {
      out.push_back({"the page of keyword " + std::to_string(keyword),
                     "select_keyword_triggers_with_pagination", {{"keywordId", keyword}}, [=, this] {
                       return column_ids(
                           "SELECT trigger_keywords.trigger_id FROM trigger_keywords INNER JOIN "
                           "triggers ON triggers.id = trigger_keywords.trigger_id WHERE "
                           "trigger_keywords.keyword_id = ?1 ORDER BY triggers.date_to DESC, "
                           "triggers.id DESC;",
                           keyword);
                     }});
    }
    for (int64_t category : {2, 3}) {
      out.push_back({"the page of category " + std::to_string(category),
                     "select_category_triggers_with_pagination", {{"categoryId", category}},
                     [=, this] {
                       return column_ids(
                           "SELECT DISTINCT trigger_keywords.trigger_id FROM trigger_keywords INNER "
                           "JOIN triggers ON triggers.id = trigger_keywords.trigger_id INNER JOIN "
                           "category_keywords ON category_keywords.keyword_id = "
                           "trigger_keywords.keyword_id WHERE category_keywords.category_id = ?1 "
                           "ORDER BY trigger_keywords.trigger_id DESC;",
                           category);
                     }});
    }
    return out;
  }

  // The pages a user turns to: the first, the second, one in the middle,
  // the second-to-last, the last, and one past the end.
  static std::vector<int64_t> pages_turned_to(int64_t pages) {
    std::vector<int64_t> out;
    for (int64_t p : {int64_t{1}, int64_t{2}, pages / 2, pages - 1, pages, pages + 1})
      if (p >= 1 && std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    return out;
  }

  void check_list(const List& list) {
    SCOPED_TRACE(list.what);
    const std::vector<int64_t> all = list.plain();
    const int64_t rows = static_cast<int64_t>(all.size());
    const int64_t pages = (rows + kLimit - 1) / kLimit;
    for (int64_t page : pages_turned_to(pages)) {
      SCOPED_TRACE("page " + std::to_string(page) + " of " + std::to_string(pages));
      Json args = list.args;
      args["currentPage"] = page;
      args["limit"] = kLimit;
      const Json got = ask_json(list.command, args.dump());
      EXPECT_EQ(got[0], list.counts_rows ? rows : pages);
      const int64_t first = std::min(rows, kLimit * (page - 1));
      EXPECT_EQ(ids_of(got[1]), std::vector<int64_t>(all.begin() + first,
                                                     all.begin() + std::min(rows, first + kLimit)));
    }
  }

  // The timeline of a range without a midnight in it, from the plain
  // statement's rows (a span with two keywords gives two), through the same
  // passes.
  void check_timeline(const Range& r) {
    SCOPED_TRACE(std::string("the timeline of ") + r.what);
    std::vector<TimelineEntry> rows;
    auto s = db::query_each(
        t.unlocked_connection(),
        "SELECT date_from, date_to, focused_triggers.trigger_id, keywords.is_productive FROM "
        "triggers LEFT JOIN focused_triggers ON triggers.id = focused_triggers.trigger_id LEFT JOIN "
        "trigger_keywords ON trigger_keywords.trigger_id = triggers.id LEFT JOIN keywords ON "
        "keywords.id = trigger_keywords.keyword_id WHERE date_from >= ?1 AND date_to <= ?2 "
        "ORDER BY triggers.id, trigger_keywords.keyword_id;",
        [&](db::Statement& st) -> Status {
          TimelineEntry e;
          e.date_from = *read_instant_column(st, 0);
          e.date_to = *read_instant_column(st, 1);
          e.seconds = db::whole_seconds_between(e.date_from, e.date_to);
          e.is_focused = !st.is_null(2);
          if (!e.is_focused) e.productivity = *st.get_opt_bool(3);
          rows.push_back(e);
          return {};
        },
        stored(r.from), stored(r.to));
    ASSERT_TRUE(s.ok()) << s.error_text();
    EXPECT_EQ(ask("select_timeline_triggers", r.args().dump()),
              "ok:" + timeline_json_text(*build_timeline(rows)));
  }
};

TEST_F(ListsTest, EveryListAnswersAsThePlainStatementsInEveryStateTheDataReaches) {
  ScopedTimeZone tz("Europe/Berlin");
  const std::vector<Range> ranges = {
      day("an ordinary day", "2025-03-12"),
      day("the day the clocks go forward", "2025-03-30"),
      {"an hour picked on the timeline", instant("2025-03-12T13:00:00.500Z"),
       instant("2025-03-12T14:00:00.500Z")},
      {"an afternoon", instant("2025-03-20T11:00:00Z"), instant("2025-03-20T17:30:00Z")},
      {"a month of whole days", *db::local_day_start("2025-03-02"),
       *db::local_day_start("2025-04-05") - std::chrono::seconds(1)},
  };
  // Each state follows the one before, as a user's data moves on; the lists
  // are asked of the same running program throughout.
  const db::Instant first_start = instant("2025-03-01T06:00:00Z");
  const std::string copy = (t.dir.path() / "other machine.sqlite3").string();
  const struct {
    const char* what;
    std::function<void()> reach;
  } states[] = {
      {"five weeks as the tracker wrote them", [&] { track(first_start, 100000, 1); }},
      {"after Delete all in the Uncategorized dialog",
       [&] {
         EXPECT_TRUE(run_command(*t.app, "delete_all_uncategorized_triggers", Json::object()).ok());
       }},
      {"the clock put back to the first days tracked, and a keyword added then",
       [&] {
         // The same instants come again: newer spans end as older ones did.
         exec("INSERT INTO keywords(id, keyword, check_in_title, check_in_url,"
              " check_in_executable_name, is_productive, is_disabled)"
              " VALUES (13, 'Gamma', 1, 0, 0, 0, 0);"
              "INSERT INTO category_keywords(category_id, keyword_id) VALUES (3, 13);");
         track(first_start, 3000, 1, 13);
       }},
      {"after a keyword's activity is removed",
       [&] {
         EXPECT_TRUE(run_command(*t.app, "delete_all_trigger_keywords_by_keyword_id",
                                 Json{{"keywordId", 12}})
                         .ok());
       }},
      {"after another program's writes to the file, one of them rolled back",
       [&] {
         auto other = db::Connection::open(t.unlocked_connection().file_name());
         ASSERT_TRUE(other.ok()) << other.error_text();
         exec_or_fail(*other,
                      "PRAGMA foreign_keys = ON;"
                      "BEGIN; DELETE FROM triggers WHERE id BETWEEN 30000 AND 30600; ROLLBACK;"
                      "DELETE FROM triggers WHERE id BETWEEN 60000 AND 60600 AND id % 3 > 0;");
       }},
      {"after importing another machine's file",
       [&] {
         // That machine's user deleted a day's spans, and an older version
         // there stored a few spans that end before they start.
         exec("VACUUM INTO '" + copy + "';");
         auto other = db::Connection::open(copy);
         ASSERT_TRUE(other.ok()) << other.error_text();
         exec_or_fail(*other,
                      "PRAGMA foreign_keys = ON;"
                      "DELETE FROM triggers WHERE date_from >= '2025-03-21' AND"
                      " date_from < '2025-03-22';"
                      "INSERT INTO triggers(title, date_from, date_to) VALUES"
                      " ('back', '2025-03-12 13:30:00+00:00', '2025-03-12 13:20:00+00:00'),"
                      " ('back', '2025-03-20 12:00:00.5+00:00', '2025-03-20 11:00:00+00:00');"
                      "INSERT INTO trigger_keywords(trigger_id, keyword_id)"
                      " SELECT id, 10 FROM triggers WHERE title = 'back';");
         t.shell.next_open_path = copy;
         auto imported = run_command(*t.app, "import_database", Json::object());
         EXPECT_TRUE(imported.ok()) << imported.error_text();
       }},
      {"after Delete all data, then a little tracking",
       [&] {
         EXPECT_TRUE(run_command(*t.app, "delete_all_data", Json::object()).ok());
         track(instant("2025-03-12T12:58:00Z"), 40, 3);
       }},
  };
  for (const auto& state : states) {
    SCOPED_TRACE(state.what);
    state.reach();
    for (const List& list : lists(ranges)) check_list(list);
    // The dialog's first rows while it is closed.
    const std::vector<int64_t> newest = column_ids(
        "SELECT trigger_id FROM uncategorized_triggers ORDER BY trigger_id DESC LIMIT ?1;", kLimit);
    EXPECT_EQ(ids_of(ask_json("select_all_uncategorized_triggers_with_limit",
                              Json{{"limit", kLimit}}.dump())),
              newest);
    for (const Range& r : {ranges[2], ranges[3]}) check_timeline(r);
  }
}

}  // namespace
}  // namespace tamolu::commands
