#include "db/time_format.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/test_support.h"

namespace tamolu::db {
namespace {

using namespace std::chrono;
using testing::ScopedTimeZone;

Instant at(std::string_view text) {
  auto r = parse_rfc3339(text);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? *r : Instant{};
}

TEST(TimeFormat, StoredAndAnswerFormsUseTheFewestFractionDigits) {
  struct Case {
    const char* input;
    const char* stored;
    const char* answer;
  } cases[] = {
      {"2024-03-05T21:07:09.5234567+02:00", "2024-03-05 19:07:09.523456700+00:00",
       "2024-03-05T19:07:09.523456700Z"},
      {"2024-03-05T19:07:09Z", "2024-03-05 19:07:09+00:00", "2024-03-05T19:07:09Z"},
      {"2024-03-05T19:07:09.120Z", "2024-03-05 19:07:09.120+00:00", "2024-03-05T19:07:09.120Z"},
      {"2024-03-05T19:07:09.000123Z", "2024-03-05 19:07:09.000123+00:00",
       "2024-03-05T19:07:09.000123Z"},
      {"2024-12-31T23:59:59.000000001-05:30", "2025-01-01 05:29:59.000000001+00:00",
       "2025-01-01T05:29:59.000000001Z"},
  };
  for (const auto& c : cases) {
    Instant t = at(c.input);
    EXPECT_EQ(format_stored_instant(t), c.stored) << c.input;
    EXPECT_EQ(format_answer_instant(t), c.answer) << c.input;
    auto back = parse_stored_instant(c.stored);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, t);
  }
}

TEST(TimeFormat, FormsCoverTheWholeRangeOfInstants) {
  struct Case {
    int64_t nanos;  // since the epoch
    const char* answer;
  } cases[] = {
      {std::numeric_limits<int64_t>::min(), "1677-09-21T00:12:43.145224192Z"},
      {std::numeric_limits<int64_t>::max(), "2262-04-11T23:47:16.854775807Z"},
      {0, "1970-01-01T00:00:00Z"},
      {-1, "1969-12-31T23:59:59.999999999Z"},
      {-1000000, "1969-12-31T23:59:59.999Z"},
      {951782400000001000, "2000-02-29T00:00:00.000001Z"},
      {1735689599010000000, "2024-12-31T23:59:59.010Z"},
  };
  for (const auto& c : cases) {
    Instant t{nanoseconds(c.nanos)};
    EXPECT_EQ(format_answer_instant(t), c.answer);
    std::string stored = c.answer;
    stored[10] = ' ';
    stored.replace(stored.size() - 1, 1, "+00:00");
    EXPECT_EQ(format_stored_instant(t), stored);
    // The reader refuses the two partial years at the ends.
    if (stored.starts_with("1677") || stored.starts_with("2262")) continue;
    auto back = parse_stored_instant(stored);
    ASSERT_TRUE(back.ok()) << stored;
    EXPECT_EQ(*back, t);
  }
}

TEST(TimeFormat, StoredFormReadsAsTheGeneralReaderReadsIt) {
  // Texts with an offset read the same under both rules, so the argument
  // reader stands for the general one next to the stored form's fast read.
  const char* texts[] = {
      "2025-03-30 01:59:59+00:00",         "2025-03-30 01:59:59.5+00:00",
      "2025-03-30 01:59:59.250+00:00",     "2025-03-30 01:59:59.000125+00:00",
      "2025-03-30 01:59:59.000000001+00:00", "2024-02-29 23:59:60+00:00",
      "2025-02-29 00:00:00+00:00",         "2025-13-01 00:00:00+00:00",
      "2025-00-10 00:00:00+00:00",         "2025-01-01 24:00:00+00:00",
      "2025-01-01 00:60:00+00:00",         "2025-01-01 00:00:61+00:00",
      "1677-12-31 23:59:59+00:00",         "1678-01-01 00:00:00+00:00",
      "2261-12-31 23:59:59.999999999+00:00", "2262-01-01 00:00:00+00:00",
      "2025-01-01T00:00:00+00:00",         "2025-01-01 00:00:00+01:00",
      "2025-01-01 00:00:00-00:00",         "2025-01-01 00:00:00.12a+00:00",
      "2025-01-01 00:00:00,123+00:00",     "2025-01-01 0a:00:00+00:00",
      "2025-01-01 00:00:00.1234567890+00:00", "2025-01-01 00:00:00+00:00 ",
  };
  for (const char* text : texts) {
    auto stored = parse_stored_instant(text);
    auto general = parse_rfc3339(text);
    ASSERT_EQ(stored.ok(), general.ok()) << text;
    if (stored.ok()) EXPECT_EQ(*stored, *general) << text;
    else EXPECT_EQ(stored.error_text(), general.error_text()) << text;
  }
}

TEST(TimeFormat, ArgumentsNeedAnOffsetStoredTextMayLackIt) {
  EXPECT_FALSE(parse_rfc3339("2024-03-05T19:07:09").ok());
  EXPECT_FALSE(parse_rfc3339("2024-03-05").ok());
  EXPECT_FALSE(parse_rfc3339("2024-02-30T00:00:00Z").ok());
  EXPECT_FALSE(parse_rfc3339("2024-03-05T19:07:09Zjunk").ok());
  EXPECT_FALSE(parse_rfc3339("").ok());
  auto bare = parse_stored_instant("2024-05-01 09:30:00");
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(format_answer_instant(*bare), "2024-05-01T09:30:00Z");
  auto compact = parse_stored_instant("2024-05-01T11:30:00+0200");
  ASSERT_TRUE(compact.ok());
  EXPECT_EQ(*compact, *bare);
}

TEST(TimeFormat, LocalDaysAndMidnightsFollowTheZone) {
  struct Case {
    const char* tz;
    const char* instant;
    const char* day;
    const char* next_midnight;  // as an answer instant
  } cases[] = {
      {"UTC", "2024-03-05T23:59:50.400Z", "2024-03-05", "2024-03-06T00:00:00Z"},
      {"Europe/Berlin", "2024-03-05T23:30:00Z", "2024-03-06", "2024-03-06T23:00:00Z"},
      // The day on which Berlin moves its clocks forward has 23 hours.
      {"Europe/Berlin", "2024-03-31T12:00:00Z", "2024-03-31", "2024-03-31T22:00:00Z"},
      {"America/New_York", "2024-11-03T03:00:00Z", "2024-11-02", "2024-11-03T04:00:00Z"},
      {"America/New_York", "2024-11-03T12:00:00Z", "2024-11-03", "2024-11-04T05:00:00Z"},
  };
  for (const auto& c : cases) {
    ScopedTimeZone zone(c.tz);
    Instant t = at(c.instant);
    EXPECT_EQ(local_day(t), c.day) << c.tz << " " << c.instant;
    EXPECT_EQ(format_answer_instant(next_local_midnight(t)), c.next_midnight)
        << c.tz << " " << c.instant;
  }
}

TEST(TimeFormat, LocalDayStartIsTheZonesMidnight) {
  ScopedTimeZone zone("Europe/Berlin");
  auto start = local_day_start("2024-03-31");
  ASSERT_TRUE(start.ok());
  EXPECT_EQ(format_answer_instant(*start), "2024-03-30T23:00:00Z");
  EXPECT_FALSE(local_day_start("2024-3-31").ok());
}

}  // namespace
}  // namespace tamolu::db
