// Re-matching of past activity over a real migrated database: the day rule,
// links and totals of a fixture of stored triggers in two time zones (with a
// DST day), agreement with what the tracker itself wrote, chunking, and
// failures.
#include <gtest/gtest.h>

#include <ctime>
#include <random>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "matcher/matcher.h"
#include "matcher/rematch.h"
#include "support/test_support.h"
#include "tracker/booking.h"
#include "db/day_split.h"
#include "tracker/tracker.h"

namespace tamolu::matcher {
namespace {

using testing::ScopedTimeZone;
using testing::exec_or_fail;
using testing::query_int;
using Rows = std::vector<std::string>;
using Text = std::optional<std::string>;

// "YYYY-MM-DD HH:MM:SS[.fff]" on the local wall clock of the current TZ.
db::Instant local(const std::string& text) {
  struct tm tm {};
  int ms = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d.%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &ms) < 6)
    throw std::runtime_error("bad local time in test: " + text);
  if (text.find('.') != std::string::npos) {
    std::string frac = text.substr(text.find('.') + 1);
    frac.resize(3, '0');
    ms = std::stoi(frac);
  }
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  return db::Instant(std::chrono::seconds(t)) + std::chrono::milliseconds(ms);
}

std::string rows(db::Connection& conn, const std::string& sql) {
  return testing::query_rows(conn, sql);
}

// The form query_rows answers in: rows joined by commas.
std::string joined(const Rows& rows) {
  std::string out;
  for (const auto& r : rows) out += (out.empty() ? "" : ",") + r;
  return out;
}

const char* kLinks =
    "SELECT trigger_id || ':' || keyword_id FROM trigger_keywords ORDER BY trigger_id, keyword_id";
const char* kMarks = "SELECT CAST(trigger_id AS TEXT) FROM uncategorized_triggers ORDER BY trigger_id";
const char* kKeywordTotals =
    "SELECT keyword_id || ' ' || date_created || ' ' || seconds FROM daily_keyword_reports "
    "ORDER BY keyword_id, date_created";
const char* kCategoryTotals =
    "SELECT category_id || ' ' || date_created || ' ' || seconds FROM daily_category_reports "
    "ORDER BY category_id, date_created";

// Everything a re-match writes: links, marks and both kinds of day totals.
std::string rematch_outcome(db::Connection& conn) {
  std::string all;
  for (const char* q : {kLinks, kMarks, kKeywordTotals, kCategoryTotals}) all += rows(conn, q) + "\n";
  return all;
}

using db::DayCache;
using db::DayPart;

std::string parts_text(const db::DayParts& parts) {
  std::string out;
  for (const DayPart& p : parts) out += p.day + "=" + std::to_string(p.seconds) + " ";
  return out;
}

// --- the day rule ----------------------------------------------------------

TEST(DayPartsTest, ElapsedTimeAndFullLocalDates) {
  for (const char* tz : {"Europe/Berlin", "America/New_York"}) {
    ScopedTimeZone zone(tz);
    SCOPED_TRACE(tz);
    const bool berlin = std::string(tz) == "Europe/Berlin";
    const std::string P = berlin ? "2024-03-30" : "2024-03-09";  // the night before spring DST
    const std::string S = berlin ? "2024-03-31" : "2024-03-10";  // spring-forward day
    const std::string F = berlin ? "2024-10-27" : "2024-11-03";  // fall-back day
    const std::string E = berlin ? "2024-10-26" : "2024-11-02";
    struct Row {
      std::string from, to, expected;
    };
    const std::vector<Row> table = {
        {"2024-03-05 23:59:50", "2024-03-06 00:00:20", "2024-03-05=10 2024-03-06=20 "},
        {"2024-03-06 23:59:00", "2024-03-07 00:00:00", "2024-03-06=60 2024-03-07=0 "},
        // Within a day, the whole seconds of the span (29.8 s).
        {"2024-03-05 10:00:00.400", "2024-03-05 10:00:30.200", "2024-03-05=29 "},
        // Across midnight the first part counts from the start of its second.
        {"2024-03-05 23:59:50.400", "2024-03-06 00:00:05", "2024-03-05=10 2024-03-06=5 "},
        // Full dates: the 28th to the 28th of the next month is two days,
        // not one day of a month's seconds.
        {"2024-01-28 10:00:00", "2024-02-28 09:00:00", "2024-01-28=50400 2024-02-28=32400 "},
        // Three days: the middle one gets nothing.
        {"2024-03-05 22:00:00", "2024-03-07 01:00:00", "2024-03-05=7200 2024-03-07=3600 "},
        // Elapsed time across the DST nights: from 23:00 to 04:00 three
        // hours pass on the spring-forward day and five on the fall-back day.
        {P + " 23:00:00", S + " 04:00:00", P + "=3600 " + S + "=10800 "},
        {E + " 23:00:00", F + " 04:00:00", E + "=3600 " + F + "=18000 "},
        {S + " 01:30:00", S + " 03:30:00", S + "=3600 "},
    };
    DayCache cache;
    for (const auto& row : table) {
      SCOPED_TRACE(row.from);
      EXPECT_EQ(parts_text(db::day_parts(cache, local(row.from), local(row.to))), row.expected);
    }
  }
}

// Havana moves its clock at midnight: on 10 March 2024 00:00 is skipped, on
// 3 November it comes twice. A local day starts at its first instant, and
// the answer must not depend on what was asked before (the C library's
// mktime resolves an ambiguous time by a hint left from earlier calls).
TEST(DayPartsTest, MidnightSkippedOrRepeatedStartsTheDayAtItsFirstInstant) {
  ScopedTimeZone zone("America/Havana");
  for (int round = 0; round < 2; ++round) {
    for (const char* warm_up : {"2024-11-04", "2024-11-02", "2024-03-11", "2024-03-09"}) {
      SCOPED_TRACE(warm_up);
      ASSERT_TRUE(db::local_day_start(warm_up).ok());
      EXPECT_EQ(db::format_answer_instant(*db::local_day_start("2024-11-03")), "2024-11-03T04:00:00Z");
      ASSERT_TRUE(db::local_day_start(warm_up).ok());
      EXPECT_EQ(db::format_answer_instant(*db::local_day_start("2024-03-10")), "2024-03-10T05:00:00Z");
      (void)db::next_local_midnight(*db::parse_rfc3339("2024-11-04T12:00:00Z"));
      EXPECT_EQ(db::format_answer_instant(db::next_local_midnight(*db::parse_rfc3339("2024-11-02T12:00:00Z"))),
                "2024-11-03T04:00:00Z");
    }
  }
}

// A long-lived cache answers what a fresh lookup answers.
TEST(DayPartsTest, ACacheGivesWhatAFreshLookupGives) {
  // Havana and Santiago move their clocks at midnight itself; Lord Howe by
  // half an hour.
  for (const char* tz : {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe",
                         "America/Havana", "America/Santiago"}) {
    ScopedTimeZone zone(tz);
    SCOPED_TRACE(tz);
    std::mt19937_64 rng(7);
    DayCache cache;
    // Spans around the 2024 DST changes of these zones and ordinary days.
    const std::vector<db::Instant> anchors = {local("2024-03-10 00:00:00"), local("2024-03-31 00:00:00"),
                                              local("2024-04-07 00:00:00"), local("2024-10-06 00:00:00"),
                                              local("2024-10-27 00:00:00"), local("2024-11-03 00:00:00"),
                                              local("2024-06-15 00:00:00"), local("2024-09-08 00:00:00")};
    for (int i = 0; i < 4000; ++i) {
      db::Instant base = anchors[rng() % anchors.size()];
      db::Instant from = base + std::chrono::milliseconds(static_cast<int64_t>(rng() % (2 * 86400000)) - 86400000);
      db::Instant to = from + std::chrono::milliseconds(static_cast<int64_t>(rng() % (3 * 3600000)));
      ASSERT_EQ(parts_text(db::day_parts(cache, from, to)),
                parts_text(db::day_parts(from, to)))
          << db::format_stored_instant(from) << " .. " << db::format_stored_instant(to);
    }
  }
}

// --- the fixture -------------------------------------------------------------

// Keywords (id, text, productivity) and their categories:
//   9101 qqcode  productive    Dev 911, Deep 912
//   9102 qqchat  unproductive  Talk 913
//   9103 qqnews  neutral       none
//   9104 qqzero  neutral       Uncategorized 0
class RematchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.app && t.app->state);
    exec_or_fail(conn(),
                 "DELETE FROM keywords; DELETE FROM categories WHERE id > 1;"
                 "INSERT INTO categories(id, name) VALUES (911, 'Dev'), (912, 'Deep'), (913, 'Talk');"
                 "INSERT INTO keywords(id, keyword, is_productive) VALUES"
                 "  (9101, 'qqcode', 1), (9102, 'qqchat', 0), (9103, 'qqnews', NULL),"
                 "  (9104, 'qqzero', NULL);"
                 "INSERT INTO category_keywords(category_id, keyword_id) VALUES"
                 "  (911, 9101), (912, 9101), (913, 9102), (0, 9104);");
    rebuild();
  }

  db::Connection& conn() { return t.unlocked_connection(); }
  void rebuild() {
    auto s = rebuild_matcher(*t.app);
    ASSERT_TRUE(s.ok()) << s.error_text();
  }

  int64_t add_trigger(db::Instant from, db::Instant to, Text title, Text url, Text exe,
                      Text bundle = {}) {
    auto s = conn().execute(
        "INSERT INTO triggers(title, url, bundle_identifier, executable_name, date_from, date_to) "
        "VALUES(?, ?, ?, ?, ?, ?)",
        title, url, bundle, exe, db::format_stored_instant(from), db::format_stored_instant(to));
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error_text());
    return conn().last_insert_rowid();
  }

  // Each trigger linked or marked, never both; Uncategorized and Focus
  // totals equal the day parts of the marked and the focused triggers (plus
  // keywords linked to category 0); keyword totals equal the day parts of
  // the linked triggers.
  void expect_consistent() {
    EXPECT_FALSE(conn().in_transaction());
    // The re-match writes with foreign keys paused; they are enforced again.
    EXPECT_EQ(query_int(conn(), "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(query_int(conn(),
                        "SELECT COUNT(*) FROM triggers t WHERE "
                        "EXISTS (SELECT 1 FROM trigger_keywords k WHERE k.trigger_id = t.id) = "
                        "EXISTS (SELECT 1 FROM uncategorized_triggers u WHERE u.trigger_id = t.id)"),
              0);
    std::map<std::string, int64_t> expected_totals;
    auto s = db::query_each(
        conn(),
        "SELECT t.date_from, t.date_to, "
        "  EXISTS (SELECT 1 FROM uncategorized_triggers u WHERE u.trigger_id = t.id),"
        "  EXISTS (SELECT 1 FROM focused_triggers f WHERE f.trigger_id = +t.id),"
        "  (SELECT keyword_id FROM trigger_keywords k WHERE k.trigger_id = t.id) "
        "FROM triggers t",
        [&](db::Statement& row) -> Status {
          TRY_ASSIGN(std::string from_text, row.get_text(0));
          TRY_ASSIGN(std::string to_text, row.get_text(1));
          TRY_ASSIGN(db::Instant from, db::parse_stored_instant(from_text));
          TRY_ASSIGN(db::Instant to, db::parse_stored_instant(to_text));
          TRY_ASSIGN(bool marked, row.get_bool(2));
          TRY_ASSIGN(bool focused, row.get_bool(3));
          TRY_ASSIGN(std::optional<int64_t> keyword, row.get_opt_int64(4));
          auto parts = db::day_parts(from, to);
          for (const auto& p : parts) {
            if (marked) expected_totals["c0 " + p.day] += p.seconds;
            if (focused) expected_totals["c1 " + p.day] += p.seconds;
          }
          if (keyword) {
            for (const auto& p : parts)
              expected_totals["k" + std::to_string(*keyword) + " " + p.day] += p.seconds;
            if (*keyword == 9104)
              for (const auto& p : parts) expected_totals["c0 " + p.day] += p.seconds;
          }
          return {};
        });
    ASSERT_TRUE(s.ok()) << s.error_text();
    Rows expected;
    for (const auto& [key, seconds] : expected_totals) expected.push_back(key + " " + std::to_string(seconds));
    EXPECT_EQ(rows(conn(), "SELECT 'c' || category_id || ' ' || date_created || ' ' || seconds "
                           "FROM daily_category_reports WHERE category_id IN (0, 1) UNION ALL "
                           "SELECT 'k' || keyword_id || ' ' || date_created || ' ' || seconds "
                           "FROM daily_keyword_reports ORDER BY 1"),
              joined(expected));
  }

  testing::TestApp t;
};

// Stored triggers with stale links, marks and totals, re-matched.
TEST_F(RematchTest, FixtureInTwoTimeZones) {
  for (const char* tz : {"Europe/Berlin", "America/New_York"}) {
    SCOPED_TRACE(tz);
    ScopedTimeZone zone(tz);
    exec_or_fail(conn(), "DELETE FROM triggers; DELETE FROM daily_keyword_reports;"
                         "DELETE FROM daily_category_reports;");
    const bool berlin = std::string(tz) == "Europe/Berlin";
    const std::string P = berlin ? "2024-03-30" : "2024-03-09";  // the night before DST
    const std::string S = berlin ? "2024-03-31" : "2024-03-10";  // the DST day
    const std::string D = "2024-03-05";
    auto id = [&](const char* from, const char* to, Text title, Text url, Text exe) {
      return add_trigger(local(from), local(to), title, url, exe);
    };
    const int64_t t1 = id("2024-03-05 10:00:00.400", "2024-03-05 10:00:30.200", "qqcode editor", {}, "/usr/bin/editor");
    const int64_t t2 = id("2024-03-05 23:59:50", "2024-03-06 00:00:20", "qqchat - friends", {}, "/usr/bin/chat");
    const int64_t t3 = id("2024-03-05 10:01:00", "2024-03-05 10:02:00", "nothing", {}, "/usr/bin/none");
    const int64_t t4 = id("2024-03-05 12:00:00", "2024-03-05 12:00:45", "gone", {}, "/usr/bin/none");
    // Neutral in the url, unproductive in the title: the url comes first.
    const int64_t t5 = id("2024-03-05 13:00:00", "2024-03-05 13:00:10", "qqchat", "https://qqnews.example", "/usr/bin/browser");
    // Ends exactly at local midnight: a booking of 0 seconds on the next day.
    const int64_t t6 = id("2024-03-06 23:59:00", "2024-03-07 00:00:00", "qqcode", {}, "/x");
    // Neutral in the url, productive in the executable: productive wins.
    const int64_t t7 = id("2024-03-05 14:00:00", "2024-03-05 14:00:05", {}, "qqnews.example", "/opt/qqcode/bin");
    const int64_t t8 = id((P + " 23:00:00").c_str(), (S + " 04:00:00").c_str(), "idle", {}, "/x");
    const int64_t t9 = id((P + " 23:00:00").c_str(), (S + " 04:00:00").c_str(), "qqcode", {}, "/x");
    const int64_t t10 = id("2024-03-05 15:00:00", "2024-03-05 15:00:07", "qqzero", {}, "/x");
    auto n = [](int64_t v) { return std::to_string(v); };
    // What an earlier matcher left: t2 and t4 linked to qqnews, t7 neither
    // linked nor marked, stale totals everywhere.
    exec_or_fail(conn(), "DELETE FROM trigger_keywords; DELETE FROM uncategorized_triggers;"
                         "DELETE FROM focused_triggers;"
                         "INSERT INTO trigger_keywords(trigger_id, keyword_id) VALUES (" + n(t2) +
                             ", 9103), (" + n(t4) + ", 9103), (" + n(t6) + ", 9101);"
                         "INSERT INTO uncategorized_triggers(trigger_id) VALUES (" + n(t1) + "), (" +
                             n(t3) + "), (" + n(t5) + "), (" + n(t8) + "), (" + n(t9) + "), (" + n(t10) + ");"
                         "INSERT INTO focused_triggers(trigger_id) VALUES (" + n(t5) + "), (" + n(t6) +
                             "), (" + n(t8) + ");"
                         "INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created) VALUES "
                         "  (9103, 999, '2024-03-05');"
                         "INSERT INTO daily_category_reports(category_id, seconds, date_created) VALUES "
                         "  (0, 999, '2024-03-05'), (1, 77, '2024-03-01'), (913, 5, '2024-03-05');");

    auto s = match_past_triggers(*t.app);
    ASSERT_TRUE(s.ok()) << s.error_text();

    EXPECT_EQ(rows(conn(), kLinks), joined(Rows{n(t1) + ":9101", n(t2) + ":9102", n(t5) + ":9103",
                                          n(t6) + ":9101", n(t7) + ":9101", n(t9) + ":9101",
                                          n(t10) + ":9104"}));
    EXPECT_EQ(rows(conn(), kMarks), joined(Rows{n(t3), n(t4), n(t8)}));
    EXPECT_EQ(rows(conn(), kKeywordTotals),
              joined(Rows{"9101 " + D + " 34", "9101 2024-03-06 60", "9101 2024-03-07 0",
                    "9101 " + P + " 3600", "9101 " + S + " 10800",  //
                    "9102 " + D + " 10", "9102 2024-03-06 20",      //
                    "9103 " + D + " 10",                            //
                    "9104 " + D + " 7"}));
    Rows categories = {
        "0 " + D + " 112", "0 " + P + " 3600", "0 " + S + " 10800",
        "1 " + D + " 10", "1 2024-03-06 60", "1 2024-03-07 0", "1 " + P + " 3600", "1 " + S + " 10800",
    };
    for (const char* c : {"911", "912"})
      for (const std::string& r : {D + " 34", std::string("2024-03-06 60"), std::string("2024-03-07 0"),
                                   P + " 3600", S + " 10800"})
        categories.push_back(std::string(c) + " " + r);
    categories.push_back("913 " + D + " 10");
    categories.push_back("913 2024-03-06 20");
    std::sort(categories.begin(), categories.end(), [](const std::string& a, const std::string& b) {
      auto ia = std::stoll(a), ib = std::stoll(b);
      return ia != ib ? ia < ib : a < b;
    });
    EXPECT_EQ(rows(conn(), kCategoryTotals), joined(categories));
    EXPECT_EQ(query_int(conn(), "SELECT COUNT(*) FROM focused_triggers"), 3);
    expect_consistent();
  }
}

// A database written by the tracker itself, sample by sample, re-matched with
// the same keywords: links, marks and every keyword and category day total
// (Uncategorized and Focus included) come out exactly as the tracker left
// them, across DST nights, midnights with fractions of a second and a
// month-long span.
TEST_F(RematchTest, RematchingWhatTheTrackerWroteChangesNothing) {
  for (const char* tz : {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe"}) {
    SCOPED_TRACE(tz);
    ScopedTimeZone zone(tz);
    exec_or_fail(conn(), "DELETE FROM triggers; DELETE FROM daily_keyword_reports;"
                         "DELETE FROM daily_category_reports;");
    std::mt19937 rng(11);
    const std::vector<std::string> titles = {"qqcode - main.cpp", "qqchat", "qqnews today",
                                             "qqzero", "plain window"};
    const std::vector<std::string> exes = {"/usr/bin/editor", "/opt/qqcode/bin/run", "/usr/bin/term"};
    tracker::TrackerState state = tracker::start_state(local("2024-01-28 09:59:58"));
    size_t turn = 0;
    auto sample = [&](db::Instant at) {
      WindowRecord record;
      record.title = titles[turn % titles.size()] + " #" + std::to_string(turn);
      record.executable_name = exes[rng() % exes.size()];
      record.date_from = record.date_to = at;
      ++turn;
      t.app->tracker_channel.send(std::move(record));
      auto s = tracker::run_tracker_step(*t.app, state);
      ASSERT_TRUE(s.ok()) << s.error_text();
    };
    // A month-long span, from the 28th to the 28th.
    sample(local("2024-01-28 10:00:00.250"));
    sample(local("2024-02-28 09:00:00.500"));
    // Short spans, with fractions, over a few midnights and both DST nights
    // of the northern zones (Lord Howe moves half an hour in April and
    // October).
    for (const char* start : {"2024-03-05 23:58:00", "2024-03-30 22:00:00", "2024-03-09 22:00:00",
                              "2024-04-06 22:00:00", "2024-10-26 22:00:00", "2024-11-02 22:00:00"}) {
      db::Instant at = local(start);
      for (int i = 0; i < 60; ++i) {
        sample(at);
        at += std::chrono::milliseconds(1000 + static_cast<int64_t>(rng() % 1200000));
      }
    }
    const std::string before = rows(conn(), kLinks) + "\n" + rows(conn(), kMarks) + "\n" +
                               rows(conn(), kKeywordTotals) + "\n" + rows(conn(), kCategoryTotals);
    ASSERT_GT(query_int(conn(), "SELECT COUNT(*) FROM trigger_keywords"), 0);
    ASSERT_GT(query_int(conn(), "SELECT COUNT(*) FROM uncategorized_triggers"), 0);
    ASSERT_GT(query_int(conn(), "SELECT COUNT(*) FROM focused_triggers"), 0);

    auto s = match_past_triggers(*t.app);
    ASSERT_TRUE(s.ok()) << s.error_text();
    EXPECT_EQ(rows(conn(), kLinks) + "\n" + rows(conn(), kMarks) + "\n" +
                  rows(conn(), kKeywordTotals) + "\n" + rows(conn(), kCategoryTotals),
              before);
    expect_consistent();
  }
}

TEST_F(RematchTest, PagesAndWorkersDoNotChangeTheResult) {
  ScopedTimeZone zone("Europe/Berlin");
  std::mt19937 rng(3);
  const std::vector<Text> titles = {"qqcode", "qqchat", "qqnews", "qqzero", "other", std::nullopt};
  db::Instant at = local("2024-05-01 08:00:00");
  for (int i = 0; i < 120; ++i) {
    db::Instant to = at + std::chrono::seconds(1 + rng() % 7200);
    add_trigger(at, to, titles[rng() % titles.size()], rng() % 2 ? Text("https://qqnews.example") : Text(),
                "/usr/bin/x");
    at = to;
  }
  exec_or_fail(conn(), "DELETE FROM triggers WHERE id % 7 = 0;");  // gaps in the ids
  auto snapshot = [&] { return rematch_outcome(conn()); };
  ASSERT_TRUE(match_past_triggers(*t.app).ok());
  const std::string one_page = snapshot();
  for (unsigned workers : {1u, 3u, 8u}) {
    for (int64_t page : {1, 7, 50}) {
      SCOPED_TRACE("workers " + std::to_string(workers) + " page " + std::to_string(page));
      RematchOptions options;
      options.workers = workers;
      options.chunk_rows = page;
      auto s = match_past_triggers(*t.app, options);
      ASSERT_TRUE(s.ok()) << s.error_text();
      EXPECT_EQ(snapshot(), one_page);
    }
  }
  expect_consistent();
}

// Links and marks that differ from what the matcher says, for more rows
// than one statement writes: every kind of change comes back to the result
// of a clean re-match, exactly.
TEST_F(RematchTest, LinksAndMarksComeBackAsAReMatchLeftThem) {
  ScopedTimeZone zone("Europe/Berlin");
  const std::vector<Text> titles = {"qqcode", "qqchat", "nothing", "qqzero", "qqnews", "other"};
  db::Instant at = local("2024-05-01 08:00:00");
  exec_or_fail(conn(), "BEGIN");
  for (int i = 0; i < 2000; ++i) {
    add_trigger(at, at + std::chrono::seconds(40), titles[i % titles.size()], {}, "/usr/bin/x");
    at += std::chrono::seconds(40);
  }
  exec_or_fail(conn(), "INSERT INTO focused_triggers(trigger_id) SELECT id FROM triggers WHERE id % 4 = 0;"
                       "COMMIT;");
  auto snapshot = [&] { return rematch_outcome(conn()); };
  ASSERT_TRUE(match_past_triggers(*t.app).ok());
  const std::string clean = snapshot();
  ASSERT_GT(query_int(conn(), "SELECT COUNT(*) FROM trigger_keywords"), 600);
  ASSERT_GT(query_int(conn(), "SELECT COUNT(*) FROM uncategorized_triggers"), 600);
  struct Case {
    const char* what;
    const char* sql;
  };
  const Case cases[] = {
      {"links wiped", "DELETE FROM trigger_keywords;"},
      {"marks wiped", "DELETE FROM uncategorized_triggers;"},
      {"both wiped", "DELETE FROM trigger_keywords; DELETE FROM uncategorized_triggers;"},
      {"links to another keyword, marked spans linked too",
       "UPDATE trigger_keywords SET keyword_id = 9103;"
       "INSERT INTO trigger_keywords(keyword_id, trigger_id) SELECT 9102, trigger_id FROM uncategorized_triggers;"},
      {"linked spans marked too", "INSERT INTO uncategorized_triggers(trigger_id) SELECT trigger_id FROM trigger_keywords;"},
      {"a second link for every linked span",
       "INSERT INTO trigger_keywords(keyword_id, trigger_id) SELECT 9104, trigger_id FROM trigger_keywords "
       "WHERE keyword_id <> 9104;"},
      {"links of spans that are gone",
       "PRAGMA foreign_keys = OFF;"
       "WITH RECURSIVE n(i) AS (SELECT 5000 UNION ALL SELECT i + 1 FROM n WHERE i < 5700) "
       "INSERT INTO trigger_keywords(keyword_id, trigger_id) SELECT 9101, i FROM n;"
       "PRAGMA foreign_keys = ON;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exec_or_fail(conn(), c.sql);
    ASSERT_NE(snapshot(), clean);
    auto s = match_past_triggers(*t.app);
    ASSERT_TRUE(s.ok()) << s.error_text();
    EXPECT_EQ(snapshot(), clean);
    expect_consistent();
  }
}

TEST_F(RematchTest, CommandAnswersNullAndEmitsNullOnEmptyDatabase) {
  exec_or_fail(conn(), "DELETE FROM triggers; DELETE FROM daily_category_reports;");
  Json args = Json::object();
  auto answer = commands::match_past_triggers(*t.app, commands::Args("match_past_triggers", args));
  ASSERT_TRUE(answer.ok()) << answer.error_text();
  EXPECT_TRUE(answer->is_null());
  auto events = t.shell.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "newWindowData");
  EXPECT_TRUE(events[0].payload.is_null());
  EXPECT_EQ(query_int(conn(), "SELECT COUNT(*) FROM daily_category_reports"), 0);
  EXPECT_EQ(query_int(conn(), "SELECT COUNT(*) FROM daily_keyword_reports"), 0);
  EXPECT_EQ(query_int(conn(), "SELECT COUNT(*) FROM trigger_keywords"), 0);
}

class RematchFailureTest : public RematchTest {
 protected:
  void SetUp() override {
    RematchTest::SetUp();
    db::Instant at = local("2024-05-01 08:00:00");
    const std::vector<Text> titles = {"qqcode", "qqchat", "nothing"};
    for (int i = 0; i < 30; ++i) {
      ids.push_back(add_trigger(at, at + std::chrono::seconds(100), titles[i % 3], {}, "/x"));
      at += std::chrono::seconds(100);
    }
    exec_or_fail(conn(), "INSERT INTO focused_triggers(trigger_id) SELECT id FROM triggers WHERE id % 4 = 0;");
    // A first successful re-match: every trigger linked or marked.
    ASSERT_TRUE(match_past_triggers(*t.app).ok());
  }
  std::string snapshot() { return rematch_outcome(conn()); }
  std::vector<int64_t> ids;
};

TEST_F(RematchFailureTest, AWorkerThatThrowsFailsTheCommandAndChangesNothing) {
  // A catalogue change that a re-match would book: qqcode now matches nothing.
  exec_or_fail(conn(), "UPDATE keywords SET keyword = 'qqgone' WHERE id = 9101;");
  rebuild();
  const std::string before = snapshot();
  const int64_t panics_before = query_int(conn(), "SELECT COUNT(*) FROM panics");
  RematchOptions options;
  options.workers = 3;
  options.chunk_rows = 4;
  const int64_t bad = ids[14];
  options.before_match = [bad](int64_t id) {
    if (id == bad) throw std::runtime_error("matcher exploded");
  };
  auto s = match_past_triggers(*t.app, options);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error_text().find("matcher exploded"), std::string::npos) << s.error_text();
  EXPECT_EQ(query_int(conn(), "SELECT COUNT(*) FROM panics"), panics_before + 1);
  EXPECT_FALSE(conn().in_transaction());
  EXPECT_EQ(query_int(conn(), "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(snapshot(), before);

  // The command keeps working afterwards.
  ASSERT_TRUE(match_past_triggers(*t.app).ok());
  EXPECT_EQ(query_int(conn(), "SELECT COUNT(*) FROM trigger_keywords"), 10);
  expect_consistent();
}

// A stored value the re-match cannot read ends it with that value's error,
// the first in id order whichever thread meets it (dates are read by the
// workers, the other values as the rows are read), and changes nothing.
TEST_F(RematchFailureTest, AValueThatDoesNotReadFailsTheCommandAndChangesNothing) {
  const std::string not_a_date = db::parse_stored_instant("soon").error_text();
  const std::string blob_title = "Invalid column type Blob at index: 2, name: title";
  const struct {
    const char* what;
    std::vector<std::pair<size_t, const char*>> edits;  // ids[i], SET clause
    std::string error;
  } cases[] = {
      {"a date", {{20, "date_from = 'soon'"}}, not_a_date},
      {"a title, then a date", {{5, "title = x'00'"}, {20, "date_to = 'soon'"}}, blob_title},
      {"a date, then a title", {{3, "date_to = 'soon'"}, {20, "title = x'00'"}}, not_a_date},
      {"an end that is no text", {{29, "date_to = 5"}},
       "Invalid column type Integer at index: 6, name: date_to"},
  };
  exec_or_fail(conn(), "CREATE TEMP TABLE kept AS SELECT id, title, date_from, date_to FROM triggers;");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [i, set] : c.edits)
      exec_or_fail(conn(), std::string("UPDATE triggers SET ") + set +
                               " WHERE id = " + std::to_string(ids[i]) + ";");
    const std::string before = snapshot();
    const int64_t panics_before = query_int(conn(), "SELECT COUNT(*) FROM panics");
    RematchOptions options;
    options.workers = 3;
    options.chunk_rows = 4;
    auto s = match_past_triggers(*t.app, options);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error_text(), c.error);
    EXPECT_EQ(query_int(conn(), "SELECT COUNT(*) FROM panics"), panics_before);
    EXPECT_FALSE(conn().in_transaction());
    EXPECT_EQ(snapshot(), before);
    exec_or_fail(conn(), "UPDATE triggers SET (title, date_from, date_to) = (SELECT title, "
                         "date_from, date_to FROM kept WHERE kept.id = triggers.id);");
  }
  ASSERT_TRUE(match_past_triggers(*t.app).ok());
  expect_consistent();
}

// A category or a keyword goes without a rebuild: the matcher still books
// onto it.
struct StaleCase {
  const char* what;
  const char* sql;
  int64_t links_after_rebuild;
};
class RematchStaleMatcherTest : public RematchFailureTest,
                                public ::testing::WithParamInterface<StaleCase> {};

TEST_P(RematchStaleMatcherTest, FailsOnTheForeignKeyAndChangesNothing) {
  exec_or_fail(conn(), GetParam().sql);
  const std::string before = snapshot();
  auto s = match_past_triggers(*t.app);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error_text(), "FOREIGN KEY constraint failed");
  EXPECT_FALSE(conn().in_transaction());
  EXPECT_EQ(query_int(conn(), "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(snapshot(), before);

  auto answer = commands::match_past_triggers(*t.app, commands::Args("match_past_triggers", Json::object()));
  ASSERT_FALSE(answer.ok());
  EXPECT_TRUE(t.shell.events().empty());  // no event after a failure

  rebuild();
  ASSERT_TRUE(match_past_triggers(*t.app).ok());
  EXPECT_EQ(query_int(conn(), "SELECT COUNT(*) FROM trigger_keywords"), GetParam().links_after_rebuild);
  expect_consistent();
}

INSTANTIATE_TEST_SUITE_P(Gone, RematchStaleMatcherTest,
                         ::testing::Values(StaleCase{"Category", "DELETE FROM categories WHERE id = 913;", 20},
                                           StaleCase{"Keyword", "DELETE FROM keywords WHERE id = 9102;", 10}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace tamolu::matcher
