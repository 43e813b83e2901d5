// The tracker's step over a real migrated database: the state machine, the
// booking of closed spans, focus, the midnight split across time zones,
// idleness, Resume, and failed writes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "matcher/matcher.h"
#include "support/eventually.h"
#include "support/test_support.h"
#include "tracker/tracker.h"

namespace tamolu::tracker {
namespace {

using testing::eventually;
using testing::ScopedTimeZone;
using testing::TestApp;
using testing::exec_or_fail;
using testing::query_int;
using Rows = std::vector<std::string>;
using Ids = std::vector<int64_t>;

db::Instant at(const char* rfc3339) {
  auto t = db::parse_rfc3339(rfc3339);
  if (!t) throw std::runtime_error(std::string("bad instant in test: ") + rfc3339);
  return *t;
}

const db::Instant T0 = at("2024-06-14T10:00:00Z");

db::Instant plus(db::Instant t, double seconds) {
  return t + std::chrono::nanoseconds(static_cast<int64_t>(seconds * 1e9));
}

using Text = std::optional<std::string>;

WindowRecord window(Text title, Text exe, db::Instant when, Text url = {}, Text bundle = {}) {
  WindowRecord r;
  r.title = std::move(title);
  r.executable_name = std::move(exe);
  r.url = std::move(url);
  r.bundle_identifier = std::move(bundle);
  r.date_from = r.date_to = when;
  return r;
}

const char* kExe = "/usr/bin/editor";

// Keywords (id, text, productivity, where searched) and their categories:
//   9001 Alphawork  productive   everywhere      Work 901, Reading 902
//   9002 neutralia  neutral      everywhere      Reading 902
//   9003 slackoff   unproductive everywhere      Work 901
//   9004 loner      productive   title only      none
//   9005 exeonly    productive   executable only none
struct EmittedEventText {
  std::string name, payload;
  bool operator==(const EmittedEventText&) const = default;
  friend std::ostream& operator<<(std::ostream& os, const EmittedEventText& e) {
    return os << e.name << " " << e.payload;
  }
};

class TrackerTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(t.app && t.app->state);
    exec_or_fail(conn(),
                 "DELETE FROM keywords; DELETE FROM categories WHERE id > 1;"
                 "INSERT INTO categories(id, name) VALUES (901, 'Work'), (902, 'Reading');"
                 "INSERT INTO keywords(id, keyword, is_productive, check_in_title, check_in_url,"
                 "  check_in_executable_name) VALUES"
                 "  (9001, 'Alphawork', 1, 1, 1, 1), (9002, 'neutralia', NULL, 1, 1, 1),"
                 "  (9003, 'slackoff', 0, 1, 1, 1), (9004, 'loner', 1, 1, 0, 0),"
                 "  (9005, 'exeonly', 1, 0, 0, 1);"
                 "INSERT INTO category_keywords(category_id, keyword_id) VALUES"
                 "  (901, 9001), (902, 9001), (902, 9002), (901, 9003);");
    auto rebuilt = matcher::rebuild_matcher(*t.app);
    ASSERT_TRUE(rebuilt) << rebuilt.error_text();
    state = start_state(T0);
  }

  db::Connection& conn() { return t.unlocked_connection(); }
  App& app() { return *t.app; }

  Status step(TrackerMessage message) {
    app().tracker_channel.send(std::move(message));
    return run_tracker_step(app(), state);
  }
  void step_ok(TrackerMessage message) {
    auto s = step(std::move(message));
    ASSERT_TRUE(s) << s.error_text();
  }

  // Every row of a query, columns joined by '|', NULL as "NULL".
  Rows rows(const std::string& sql) {
    Rows out;
    auto s = db::query_each(conn(), sql, [&](db::Statement& st) -> Status {
      std::string line;
      for (int c = 0; c < st.column_count(); ++c) {
        if (c) line += '|';
        const unsigned char* text = sqlite3_column_text(st.raw(), c);
        line += text ? reinterpret_cast<const char*>(text) : "NULL";
      }
      out.push_back(line);
      return {};
    });
    EXPECT_TRUE(s) << s.error_text();
    return out;
  }
  Rows triggers() {
    return rows(
        "SELECT title, url, bundle_identifier, executable_name, date_from, date_to FROM triggers "
        "ORDER BY id");
  }
  Rows keyword_days() {
    return rows("SELECT keyword_id, date_created, seconds FROM daily_keyword_reports "
                "ORDER BY keyword_id, date_created");
  }
  Rows category_days() {
    return rows("SELECT category_id, date_created, seconds FROM daily_category_reports "
                "ORDER BY category_id, date_created");
  }
  std::vector<EmittedEventText> event_texts() {
    std::vector<EmittedEventText> out;
    for (const auto& e : t.shell.events()) out.push_back({e.name, e.payload.dump()});
    return out;
  }
  int64_t count(const char* table) { return query_int(conn(), std::string("SELECT count(*) FROM ") + table); }

  ScopedTimeZone zone{"Europe/Berlin"};
  TestApp t;
  TrackerState state;
};

// --- The state machine, one message against a known open span ---

struct StateCase {
  const char* name;
  TrackerMessage message;
  uint64_t idle_seconds;
  Text title;  // the open span afterwards
  db::Instant from;
  Productivity productivity;
  Ids keywords, categories;
  bool stored;
};

class TrackerStateTable : public TrackerTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(TrackerStateTable, MovesAsTheTableSays) {
  const StateCase& c = GetParam();
  state.current = window("Alphawork notes", kExe, T0);
  state.productivity = 1;
  state.kept_keyword_ids = {9001};
  state.kept_category_ids = {901, 902};
  const db::Instant resumed_at = plus(T0, 90);
  state.clock = [&] { return resumed_at; };
  app().idle_seconds = c.idle_seconds;

  step_ok(c.message);

  EXPECT_EQ(state.current.title, c.title);
  EXPECT_EQ(db::format_stored_instant(state.current.date_from), db::format_stored_instant(c.from));
  EXPECT_EQ(state.current.date_to, state.current.date_from);
  EXPECT_EQ(state.productivity, c.productivity);
  EXPECT_EQ(state.kept_keyword_ids, c.keywords);
  EXPECT_EQ(state.kept_category_ids, c.categories);
  EXPECT_EQ(count("triggers"), c.stored ? 1 : 0);
  auto events = t.shell.events();
  ASSERT_EQ(events.size(), c.stored ? 1u : 0u);
  if (c.stored) {
    EXPECT_EQ(events[0].name, "newWindowData");
    EXPECT_EQ(events[0].payload.dump(), "0");
  }
}

const StateCase kStateCases[] = {
    {"Suspend", Suspend{}, 0, "Alphawork notes", T0, 1, {9001}, {901, 902}, false},
    {"Resume", Resume{}, 0, std::nullopt, plus(T0, 90), 2, {}, {}, false},
    {"IdleReplacesEvenTheSameTitle", window("Alphawork notes", kExe, plus(T0, 40)), 300,
     "Alphawork notes", plus(T0, 40), 1, {9001}, {901, 902}, false},
    {"IdleReplacesWithItsOwnMatch", window("slackoff", kExe, plus(T0, 40)), 300, "slackoff",
     plus(T0, 40), 0, {9003}, {901}, false},
    {"IdleReplacesWithoutExecutableUnmatched", window("slackoff", std::nullopt, plus(T0, 40)),
     5000, "slackoff", plus(T0, 40), 2, {}, {}, false},
    {"Idle299IsActiveSoSameTitleIsDropped", window("Alphawork notes", kExe, plus(T0, 40)), 299,
     "Alphawork notes", T0, 1, {9001}, {901, 902}, false},
    {"NoExecutableClearsTheMatch", window("slackoff", std::nullopt, plus(T0, 40)), 0,
     "Alphawork notes", T0, 1, {}, {}, false},
    {"EmptyExecutableClearsTheMatch", window("slackoff", "", plus(T0, 40)), 0, "Alphawork notes",
     T0, 1, {}, {}, false},
    {"WithinOneSecondReplaces", window("neutralia page", kExe, plus(T0, 0.999)), 0,
     "neutralia page", plus(T0, 0.999), 1, {9002}, {902}, false},
    {"ClockSetBackReplaces", window("slackoff", kExe, plus(T0, -60)), 0, "slackoff",
     plus(T0, -60), 1, {9003}, {901}, false},
    {"OneSecondStores", window("neutralia page", kExe, plus(T0, 1)), 0, "neutralia page",
     plus(T0, 1), 2, {9002}, {902}, true},
    {"AbsentTitleDiffersAndStores", window(std::nullopt, kExe, plus(T0, 5)), 0, std::nullopt,
     plus(T0, 5), 2, {}, {}, true},
};

INSTANTIATE_TEST_SUITE_P(Messages, TrackerStateTable, ::testing::ValuesIn(kStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Booking of a closed span ---

struct BookingCase {
  const char* name;
  WindowRecord span;  // opened at T0, closed at T0 + 7 s by an unmatched sample
  Rows trigger_keywords, keyword_days, category_days;
  bool uncategorized;
};

class TrackerBooking : public TrackerTest, public ::testing::WithParamInterface<BookingCase> {};

TEST_P(TrackerBooking, WritesTheSpansRows) {
  const BookingCase& c = GetParam();
  step_ok(c.span);  // same second as the start state: becomes the open span
  step_ok(window("plain page", kExe, plus(T0, 7.25)));

  const WindowRecord& s = c.span;
  auto text = [](const Text& v) { return v ? *v : std::string("NULL"); };
  EXPECT_EQ(triggers(), (Rows{text(s.title) + "|" + text(s.url) + "|" + text(s.bundle_identifier) +
                              "|" + text(s.executable_name) +
                              "|2024-06-14 10:00:00+00:00|2024-06-14 10:00:07.250+00:00"}));
  EXPECT_EQ(rows("SELECT trigger_id, keyword_id FROM trigger_keywords"), c.trigger_keywords);
  EXPECT_EQ(keyword_days(), c.keyword_days);
  EXPECT_EQ(category_days(), c.category_days);
  EXPECT_EQ(rows("SELECT trigger_id FROM uncategorized_triggers"),
            c.uncategorized ? Rows{"1"} : Rows{});
  EXPECT_EQ(count("focused_triggers"), 0);
}

const BookingCase kBookingCases[] = {
    {"KeywordWithTwoCategories",
     window("Alphawork notes", kExe, T0, "https://docs.example/a"),
     {"1|9001"},
     {"9001|2024-06-14|7"},
     {"901|2024-06-14|7", "902|2024-06-14|7"},
     false},
    {"KeywordWithoutCategory", window("loner", kExe, T0, std::nullopt, "org.example.app"),
     {"1|9004"}, {"9004|2024-06-14|7"}, {}, false},
    {"NoKeywordIsUncategorized", window("plain title", kExe, T0), {}, {}, {"0|2024-06-14|7"},
     true},
};

INSTANTIATE_TEST_SUITE_P(Spans, TrackerBooking, ::testing::ValuesIn(kBookingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackerTest, DayTotalsOfOneDayAddUp) {
  step_ok(window("Alphawork a", kExe, T0));
  step_ok(window("plain", kExe, plus(T0, 7)));
  step_ok(window("Alphawork b", kExe, plus(T0, 10)));
  step_ok(window("plain again", kExe, plus(T0, 14)));
  EXPECT_EQ(keyword_days(), (Rows{"9001|2024-06-14|11"}));
  // The short neutral span between two productive ones counts as focus.
  EXPECT_EQ(category_days(), (Rows{"0|2024-06-14|3", "1|2024-06-14|3", "901|2024-06-14|11",
                                   "902|2024-06-14|11"}));
  EXPECT_EQ(t.shell.events().size(), 3u);
}

// --- Keyword choice over the haystacks, and the match productivity ---

struct MatchCase {
  const char* name;
  WindowRecord record;
  Ids keywords, categories;
  Productivity productivity;
};

class TrackerMatch : public TrackerTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(TrackerMatch, ChoosesInTitleUrlExecutableBundleOrder) {
  const MatchCase& c = GetParam();
  WindowRecord r = c.record;
  r.date_from = r.date_to = plus(T0, 5);
  step_ok(r);
  EXPECT_EQ(state.kept_keyword_ids, c.keywords);
  EXPECT_EQ(state.kept_category_ids, c.categories);
  EXPECT_EQ(int(state.productivity), int(c.productivity));
}

const MatchCase kMatchCases[] = {
    {"NeutralTitleThenProductiveExecutable", window("neutralia", "/opt/exeonly/run", T0), {9005},
     {}, 1},
    {"NeutralTitleThenUnproductiveUrl", window("neutralia", kExe, T0, "https://slackoff.example"),
     {9002}, {902}, 0},
    {"UnproductiveTitleThenProductiveUrl",
     window("slackoff", kExe, T0, "https://alphawork.example"), {9001}, {901, 902}, 1},
    {"NeutralThenUnproductiveInOneTitle", window("neutralia vs slackoff", kExe, T0), {9002}, {902},
     0},
    {"TitleIsCaseInsensitive", window("ALPHAWORK board", kExe, T0), {9001}, {901, 902}, 1},
    {"TitleOnlyKeywordNotInExecutable", window("plain", "/usr/bin/loner", T0), {}, {}, 2},
    {"BundleSearchedLikeExecutable",
     window("plain", kExe, T0, std::nullopt, "org.exeonly.app"), {9005}, {}, 1},
    {"NoHit", window("plain", kExe, T0, "https://example.org"), {}, {}, 2},
};

INSTANTIATE_TEST_SUITE_P(Haystacks, TrackerMatch, ::testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Focus ---

struct FocusCase {
  const char* name;
  Productivity span;   // the closed span's own productivity
  int seconds;         // its length
  const char* closer;  // title of the closing sample: its match productivity
  bool focused;
};

class TrackerFocus : public TrackerTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(TrackerFocus, MarksFocusedSpans) {
  const FocusCase& c = GetParam();
  state.current = window("the span", kExe, T0);
  state.productivity = c.span;
  step_ok(window(c.closer, kExe, plus(T0, c.seconds)));
  EXPECT_EQ(rows("SELECT trigger_id FROM focused_triggers"), c.focused ? Rows{"1"} : Rows{});
  EXPECT_EQ(rows("SELECT seconds FROM daily_category_reports WHERE category_id = 1"),
            c.focused ? Rows{std::to_string(c.seconds)} : Rows{});
}

const FocusCase kFocusCases[] = {
    {"ProductiveThenProductive", 1, 300, "Alphawork", true},
    {"Neutral10sBetweenProductive", 2, 10, "Alphawork", true},
    {"Neutral11sBetweenProductive", 2, 11, "Alphawork", false},
    {"UnproductiveNever", 0, 5, "Alphawork", false},
    {"ProductiveBeforeNeutral", 1, 5, "neutralia", false},
    {"ProductiveBeforeUnproductive", 1, 5, "slackoff", false},
    {"ProductiveBeforeNoHit", 1, 5, "plain", false},
};

INSTANTIATE_TEST_SUITE_P(Rule, TrackerFocus, ::testing::ValuesIn(kFocusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The midnight split, in several zones and on DST days ---

struct SplitCase {
  const char* name;
  const char* tz;
  const char* from;
  const char* to;
  const char* stored_from;
  const char* stored_to;
  std::vector<std::pair<const char*, int>> parts;  // day, seconds
};

class TrackerSplit : public TrackerTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(TrackerSplit, BooksEachLocalDay) {
  const SplitCase& c = GetParam();
  ScopedTimeZone tz(c.tz);
  // A productive span closed by a productive sample: keyword, category and
  // focus totals all get the split.
  state.current = window("Alphawork notes", kExe, at(c.from));
  state.productivity = 1;
  state.kept_keyword_ids = {9001};
  state.kept_category_ids = {901};
  step_ok(window("Alphawork review", kExe, at(c.to)));

  EXPECT_EQ(rows("SELECT date_from, date_to FROM triggers"),
            (Rows{std::string(c.stored_from) + "|" + c.stored_to}));
  Rows keyword, category;
  for (const auto& [day, seconds] : c.parts) {
    keyword.push_back("9001|" + std::string(day) + "|" + std::to_string(seconds));
    category.push_back(std::string(day) + "|" + std::to_string(seconds));
  }
  EXPECT_EQ(keyword_days(), keyword);
  for (int id : {1, 901}) {
    EXPECT_EQ(rows("SELECT date_created, seconds FROM daily_category_reports WHERE category_id = " +
                   std::to_string(id) + " ORDER BY date_created"),
              category)
        << "category " << id;
  }
}

const SplitCase kSplitCases[] = {
    // 9.6 s before midnight book 10 (the first day counts from the start of
    // its second), 5 after; the span itself is 14 whole seconds.
    {"BerlinSummer", "Europe/Berlin", "2024-06-14T23:59:50.400+02:00",
     "2024-06-15T00:00:05+02:00", "2024-06-14 21:59:50.400+00:00", "2024-06-14 22:00:05+00:00",
     {{"2024-06-14", 10}, {"2024-06-15", 5}}},
    {"NewYorkSummer", "America/New_York", "2024-06-14T23:59:50.400-04:00",
     "2024-06-15T00:00:05-04:00", "2024-06-15 03:59:50.400+00:00", "2024-06-15 04:00:05+00:00",
     {{"2024-06-14", 10}, {"2024-06-15", 5}}},
    // Crossing midnight and the spring-forward hour: 2 h 5 s have passed
    // since midnight, not the 3 h 5 s the wall clock shows.
    {"BerlinSpringForward", "Europe/Berlin", "2024-03-30T23:59:50.400+01:00",
     "2024-03-31T03:00:05+02:00", "2024-03-30 22:59:50.400+00:00", "2024-03-31 01:00:05+00:00",
     {{"2024-03-30", 10}, {"2024-03-31", 7205}}},
    // Crossing midnight and the repeated hour: 2 h 30 min have passed.
    {"NewYorkFallBack", "America/New_York", "2024-11-02T23:59:50.400-04:00",
     "2024-11-03T01:30:00-05:00", "2024-11-03 03:59:50.400+00:00", "2024-11-03 06:30:00+00:00",
     {{"2024-11-02", 10}, {"2024-11-03", 9000}}},
    {"BerlinSpringForwardSameDay", "Europe/Berlin", "2024-03-31T01:59:00+01:00",
     "2024-03-31T03:01:00+02:00", "2024-03-31 00:59:00+00:00", "2024-03-31 01:01:00+00:00",
     {{"2024-03-31", 120}}},
    // UTC passes midnight, the local day does not.
    {"NewYorkUtcMidnightOnly", "America/New_York", "2024-06-14T19:59:58-04:00",
     "2024-06-14T20:00:03-04:00", "2024-06-14 23:59:58+00:00", "2024-06-15 00:00:03+00:00",
     {{"2024-06-14", 5}}},
    // The same day of the month in another month is another day.
    {"BerlinMonthApart", "Europe/Berlin", "2024-05-14T23:00:00+02:00",
     "2024-06-14T00:00:30+02:00", "2024-05-14 21:00:00+00:00", "2024-06-13 22:00:30+00:00",
     {{"2024-05-14", 3600}, {"2024-06-14", 30}}},
};

INSTANTIATE_TEST_SUITE_P(Zones, TrackerSplit, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Idleness, Resume, no executable ---

// Back from a break: the window the user returns to is booked by its own
// title and program, not by the match of the window before the break.
TEST_F(TrackerTest, IdleStoresNothingAndTheReturnIsBookedByItsOwnMatch) {
  step_ok(window("slackoff video", kExe, T0));  // open span, matched 9003
  app().idle_seconds = 400;
  step_ok(window("slackoff video", kExe, plus(T0, 400)));
  step_ok(window("neutralia terminal", kExe, plus(T0, 401)));
  EXPECT_EQ(count("triggers") + count("daily_category_reports") + count("daily_keyword_reports"), 0);
  EXPECT_TRUE(t.shell.events().empty());

  app().idle_seconds = 0;
  step_ok(window("plain", kExe, plus(T0, 1001)));
  EXPECT_EQ(triggers(), (Rows{"neutralia terminal|NULL|NULL|/usr/bin/editor|"
                              "2024-06-14 10:06:41+00:00|2024-06-14 10:16:41+00:00"}));
  EXPECT_EQ(keyword_days(), (Rows{"9002|2024-06-14|600"}));
  EXPECT_EQ(category_days(), (Rows{"902|2024-06-14|600"}));

  // A window without a readable program, come back to, is uncategorized.
  app().idle_seconds = 300;
  step_ok(window("elevated tool", std::nullopt, plus(T0, 1400)));
  app().idle_seconds = 0;
  step_ok(window("Alphawork", kExe, plus(T0, 1410)));
  EXPECT_EQ(rows("SELECT t.title FROM uncategorized_triggers u JOIN triggers t ON t.id = u.trigger_id"),
            Rows{"elevated tool"});
}

// The placeholder span before the first window (and after a sleep) holds
// no window; it is not booked, however long it waited.
TEST_F(TrackerTest, ResumeDropsTheSpanOpenBeforeTheSleep) {
  step_ok(window("Alphawork notes", kExe, T0));
  state.clock = [] { return at("2024-06-14T11:00:00Z"); };
  step_ok(Resume{});
  step_ok(window("neutralia", kExe, at("2024-06-14T11:00:01.5Z")));
  EXPECT_EQ(count("triggers") + count("daily_category_reports"), 0);
  step_ok(window("plain", kExe, at("2024-06-14T11:00:04Z")));
  EXPECT_EQ(triggers(), (Rows{"neutralia|NULL|NULL|/usr/bin/editor|"
                              "2024-06-14 11:00:01.500+00:00|2024-06-14 11:00:04+00:00"}));
}

TEST_F(TrackerTest, SpanLosesItsMatchToASampleWithoutExecutable) {
  step_ok(window("Alphawork notes", kExe, T0));
  step_ok(window("elevated tool", std::nullopt, plus(T0, 3)));
  step_ok(window("plain", kExe, plus(T0, 8)));
  EXPECT_EQ(triggers(), (Rows{"Alphawork notes|NULL|NULL|/usr/bin/editor|"
                              "2024-06-14 10:00:00+00:00|2024-06-14 10:00:08+00:00"}));
  EXPECT_EQ(rows("SELECT trigger_id FROM uncategorized_triggers"), Rows{"1"});
  EXPECT_EQ(category_days(), (Rows{"0|2024-06-14|8"}));
  EXPECT_EQ(count("trigger_keywords") + count("daily_keyword_reports"), 0);
}

// A browser's address that its window's first sample missed comes with a
// later sample of the same title: the open span takes it, and its match,
// without starting again.
TEST_F(TrackerTest, SameTitleBringsTheAddressTheSpanLacked) {
  step_ok(window("plain page", kExe, T0));
  step_ok(window("plain page", kExe, plus(T0, 2), "https://neutralia.example/a"));
  EXPECT_EQ(state.current.date_from, T0);
  EXPECT_EQ(state.kept_keyword_ids, Ids{9002});
  // An address once there is not replaced by a later one of the same title.
  step_ok(window("plain page", kExe, plus(T0, 3), "https://slackoff.example/"));
  step_ok(window("next", kExe, plus(T0, 6)));
  EXPECT_EQ(triggers(), (Rows{"plain page|https://neutralia.example/a|NULL|/usr/bin/editor|"
                              "2024-06-14 10:00:00+00:00|2024-06-14 10:00:06+00:00"}));
  EXPECT_EQ(keyword_days(), (Rows{"9002|2024-06-14|6"}));
}

// --- Clock jumps ---

using Steady = std::chrono::steady_clock;
const Steady::time_point S0 = Steady::time_point(std::chrono::hours(1000));

Steady::time_point steady_plus(double seconds) {
  return S0 + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
}

struct JumpCase {
  const char* name;
  double wall;    // seconds the wall clock moved between the two samples
  double steady;  // seconds that really passed
  const char* stored_to;
  const char* keyword_day;
};

class TrackerClockJump : public TrackerTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(TrackerClockJump, SpanLastsNoLongerThanTheTimeThatPassed) {
  const JumpCase& c = GetParam();
  state.current = window("Alphawork notes", kExe, T0);
  state.current.steady = S0;
  state.kept_keyword_ids = {9001};
  WindowRecord next = window("plain", kExe, plus(T0, c.wall));
  next.steady = steady_plus(c.steady);
  step_ok(next);
  EXPECT_EQ(rows("SELECT date_from, date_to FROM triggers"),
            (Rows{std::string("2024-06-14 10:00:00+00:00|") + c.stored_to}));
  EXPECT_EQ(keyword_days(), Rows{c.keyword_day});
  // The next span starts at its own sample, on the clock as it now reads.
  EXPECT_EQ(state.current.date_from, plus(T0, c.wall));
}

const JumpCase kJumpCases[] = {
    {"ForwardADay", 86400 + 5, 5, "2024-06-14 10:00:05+00:00", "9001|2024-06-14|5"},
    {"BackAnHour", -3600 + 7, 7, "2024-06-14 10:00:07+00:00", "9001|2024-06-14|7"},
    {"SlewWithinSlackKeepsTheWallClock", 10, 9, "2024-06-14 10:00:10+00:00",
     "9001|2024-06-14|10"},
};

INSTANTIATE_TEST_SUITE_P(Jumps, TrackerClockJump, ::testing::ValuesIn(kJumpCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A database that cannot take a span yet ---

struct HeldUpCase {
  const char* name;
  // Makes the database refuse writes; answers what undoes it.
  std::function<std::function<void()>(TrackerTest&)> hold;
  const char* reason;
};

std::function<void()> locked_by_another_program(TrackerTest& test) {
  auto other = db::Connection::open(test.t.unlocked_connection().file_name());
  EXPECT_TRUE(other) << other.error_text();
  auto held = std::make_shared<db::Connection>(std::move(other).value());
  exec_or_fail(*held, "BEGIN IMMEDIATE");
  return [held] { exec_or_fail(*held, "ROLLBACK"); };
}

std::function<void()> read_only(TrackerTest& test) {
  exec_or_fail(test.t.unlocked_connection(), "PRAGMA query_only = 1");
  return [&test] { exec_or_fail(test.t.unlocked_connection(), "PRAGMA query_only = 0"); };
}

class TrackerHeldUp : public TrackerTest, public ::testing::WithParamInterface<HeldUpCase> {};

TEST_P(TrackerHeldUp, KeepsSpansInOrderUntilTheDatabaseTakesThem) {
  const HeldUpCase& c = GetParam();
  state.current = window("Alphawork one", kExe, T0);
  state.kept_keyword_ids = {9001};
  state.kept_category_ids = {901, 902};
  std::function<void()> release = c.hold(*this);
  step_ok(window("neutralia two", kExe, plus(T0, 5)));
  step_ok(window("plain three", kExe, plus(T0, 9)));
  EXPECT_EQ(count("triggers"), 0);
  auto held_up = [&](int waiting) {
    return EmittedEventText{"recordingHeldUp", std::string("{\"reason\":\"") + c.reason +
                                                   "\",\"waiting\":" + std::to_string(waiting) +
                                                   ",\"dropped\":0}"};
  };
  EXPECT_EQ(event_texts(), (std::vector<EmittedEventText>{held_up(1), held_up(2)}));

  // Nothing more arrives; once the retry is due the step stores them.
  release();
  state.steady_clock = [] { return Steady::now() + std::chrono::hours(1); };
  ASSERT_TRUE(run_tracker_step(app(), state));
  EXPECT_EQ(rows("SELECT title, date_from, date_to FROM triggers ORDER BY id"),
            (Rows{"Alphawork one|2024-06-14 10:00:00+00:00|2024-06-14 10:00:05+00:00",
                  "neutralia two|2024-06-14 10:00:05+00:00|2024-06-14 10:00:09+00:00"}));
  EXPECT_EQ(keyword_days(), (Rows{"9001|2024-06-14|5", "9002|2024-06-14|4"}));
  EXPECT_EQ(event_texts(),
            (std::vector<EmittedEventText>{held_up(1), held_up(2), {"newWindowData", "0"},
                                           {"recordingHeldUp", "null"}}));
  EXPECT_TRUE(state.backlog.empty());
  EXPECT_FALSE(conn().in_transaction());
}

const HeldUpCase kHeldUpCases[] = {
    {"LockedByAnotherProgram", locked_by_another_program, "database is locked"},
    {"ReadOnly", read_only, "attempt to write a readonly database"},
};

INSTANTIATE_TEST_SUITE_P(Refusals, TrackerHeldUp, ::testing::ValuesIn(kHeldUpCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An import replaces the data the open span was matched against: its ids
// may name other keywords there, or none, so it is not booked into it.
TEST_F(TrackerTest, NothingMatchedAgainstReplacedDataIsBooked) {
  step_ok(window("Alphawork notes", kExe, T0));
  app().data_generation.fetch_add(1);  // as an import does
  step_ok(window("neutralia", kExe, plus(T0, 5)));
  EXPECT_EQ(count("triggers"), 0);
  step_ok(window("plain", kExe, plus(T0, 8)));
  EXPECT_EQ(triggers(), (Rows{"neutralia|NULL|NULL|/usr/bin/editor|"
                              "2024-06-14 10:00:05+00:00|2024-06-14 10:00:08+00:00"}));
}

// --- The program ends ---

TEST_F(TrackerTest, FinishStoresWhatWaitsAndTheOpenSpanThenBooksNothing) {
  state.current = window("Alphawork one", kExe, T0);
  state.kept_keyword_ids = {9001};
  state.productivity = 1;
  std::function<void()> release = locked_by_another_program(*this);
  step_ok(window("Alphawork two", kExe, plus(T0, 5)));
  ASSERT_EQ(state.backlog.size(), 1u);
  release();

  state.clock = [] { return plus(T0, 42.5); };
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  step_ok(Finish{done, Steady::now() + std::chrono::seconds(1)});
  EXPECT_EQ(finished.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(rows("SELECT title, date_from, date_to FROM triggers ORDER BY id"),
            (Rows{"Alphawork one|2024-06-14 10:00:00+00:00|2024-06-14 10:00:05+00:00",
                  "Alphawork two|2024-06-14 10:00:05+00:00|2024-06-14 10:00:42.500+00:00"}));
  // No sample follows the last span, so nothing says it was focused on.
  EXPECT_EQ(rows("SELECT trigger_id FROM focused_triggers"), Rows{"1"});

  step_ok(window("plain", kExe, plus(T0, 50)));
  step_ok(window("neutralia", kExe, plus(T0, 60)));
  EXPECT_EQ(count("triggers"), 2);
}

TEST_F(TrackerTest, FinishWhileIdleStoresNothing) {
  state.current = window("Alphawork one", kExe, T0);
  app().idle_seconds = 300;
  state.clock = [] { return plus(T0, 1); };
  step_ok(Finish{nullptr, Steady::now()});
  EXPECT_EQ(count("triggers"), 0);
}

// --- Locks ---

// A rebuild takes the connection and then the matcher's write locks. The
// tracker must not sit on the matcher's read locks while it waits for the
// connection, or the two would wait on each other.
TEST_F(TrackerTest, WaitsForTheConnectionWithoutHoldingTheMatcher) {
  AppState& shared = *app().state;
  state.current = window("plain", kExe, T0);
  std::optional<Mutexed<db::Connection>::Guard> connection(shared.connection.lock());
  app().tracker_channel.send(window("Alphawork notes", kExe, plus(T0, 3)));
  std::thread tracker([&] { (void)run_tracker_step(app(), state); });
  // The tracker has matched the sample and come to the connection: whatever
  // it still holds now, it holds while it waits.
  EXPECT_TRUE(eventually([&] { return shared.connection.waiting() == 1; }))
      << "the tracker never came to the connection";

  std::atomic<bool> rebuilt{false};
  std::thread rebuilder([&] {
    auto url = shared.url_matcher.write();
    auto title = shared.title_matcher.write();
    auto exe = shared.executable_matcher.write();
    auto map = shared.keyword_entries.write();
    rebuilt = true;
  });
  EXPECT_TRUE(eventually([&] { return rebuilt.load(); }))
      << "the tracker held a matcher lock while waiting for the connection";
  connection.reset();
  rebuilder.join();
  tracker.join();
  EXPECT_EQ(count("triggers"), 1);
}

// --- Failures ---

TEST_F(TrackerTest, FailedWriteLeavesNoRowsAndIsNotStoredAgain) {
  state.productivity = 1;
  step_ok(window("Alphawork notes", kExe, T0));  // open span matched 9001
  // The keyword goes while the span is open; the matcher no longer has it.
  exec_or_fail(conn(), "DELETE FROM keywords WHERE id = 9001;");
  ASSERT_TRUE(matcher::rebuild_matcher(app()));

  // Productive closing sample would also mark the span focused.
  ::testing::internal::CaptureStderr();
  app().tracker_channel.send(window("loner", kExe, plus(T0, 5)));
  run_tracker_turn(app(), state);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error from Tracker Thread: FOREIGN KEY constraint failed\n");
  for (const char* table : {"triggers", "trigger_keywords", "focused_triggers",
                            "uncategorized_triggers", "daily_keyword_reports",
                            "daily_category_reports"})
    EXPECT_EQ(count(table), 0) << table;
  EXPECT_FALSE(conn().in_transaction());
  EXPECT_TRUE(t.shell.events().empty());
  EXPECT_EQ(state.current.title, "loner");
  EXPECT_EQ(state.kept_keyword_ids, Ids{9004});

  step_ok(window("plain", kExe, plus(T0, 9)));
  EXPECT_EQ(triggers(), (Rows{"loner|NULL|NULL|/usr/bin/editor|"
                              "2024-06-14 10:00:05+00:00|2024-06-14 10:00:09+00:00"}));
  EXPECT_EQ(keyword_days(), (Rows{"9004|2024-06-14|4"}));
}

class ScriptedShell : public testing::FakeShell {
 public:
  enum class Mode { kFail, kThrow, kPass } mode = Mode::kPass;
  Status emit(const std::string& event, const nlohmann::ordered_json& payload) override {
    if (mode == Mode::kFail) return make_error("window is gone");
    if (mode == Mode::kThrow) throw std::runtime_error("shell exploded");
    return FakeShell::emit(event, payload);
  }
};

TEST_F(TrackerTest, LoopReportsFailedEmissionAfterTheSpanIsStored) {
  ScriptedShell shell;
  shell.mode = ScriptedShell::Mode::kFail;
  app().shell = &shell;
  state.current = window("Alphawork", kExe, T0);
  ::testing::internal::CaptureStderr();
  app().tracker_channel.send(window("plain", kExe, plus(T0, 3)));
  run_tracker_turn(app(), state);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error from Tracker Thread: window is gone\n");
  EXPECT_EQ(count("triggers"), 1);
  EXPECT_EQ(state.current.title, "plain");
}

TEST_F(TrackerTest, LoopRecordsAPanicAndGoesOn) {
  ScriptedShell shell;
  shell.mode = ScriptedShell::Mode::kThrow;
  app().shell = &shell;
  state.current = window("Alphawork", kExe, T0);
  app().tracker_channel.send(window("plain", kExe, plus(T0, 3)));
  run_tracker_turn(app(), state);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM panics WHERE text LIKE '%shell exploded%'"), 1);

  shell.mode = ScriptedShell::Mode::kPass;
  app().tracker_channel.send(window("neutralia", kExe, plus(T0, 6)));
  run_tracker_turn(app(), state);
  EXPECT_EQ(count("triggers"), 2);
  EXPECT_EQ(shell.events().size(), 1u);
}

}  // namespace
}  // namespace tamolu::tracker
