// The one place that knows the text forms of instants and days.
//
//   stored instant   "2024-03-05 19:07:09.523456700+00:00"  (triggers.date_*)
//   answer instant   "2024-03-05T19:07:09.523456700Z"        (JSON to the page)
//   day              "2024-03-05"                            (local calendar day)
//
// The fraction has 3, 6 or 9 digits, the fewest that hold the nanoseconds
// exactly, and is left out when zero. Stored instants are always UTC, so text
// comparison orders them. Local days follow the process time zone (TZ).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tamolu::db {

using Instant = std::chrono::sys_time<std::chrono::nanoseconds>;

std::string format_stored_instant(Instant t);
std::string format_answer_instant(Instant t);
// format_answer_instant's text, appended (for answers written as text).
void append_answer_instant(std::string& out, Instant t);

// A front-end date-time argument: RFC 3339 with a "T" (or blank) and an
// offset ("Z" or ±hh:mm). Text without an offset is refused.
Result<Instant> parse_rfc3339(std::string_view text);

// A stored instant: "%F %T%.f%#z", or with "T" as eleventh character; the
// offset may be "Z", ±hh:mm, ±hhmm or ±hh, or absent (taken as UTC).
Result<Instant> parse_stored_instant(std::string_view text);

// The local calendar day of an instant, as "%F".
std::string local_day(Instant t);

// The instant of the next local midnight strictly after t.
Instant next_local_midnight(Instant t);

// The instant at which the local day `day` ("%F") begins.
Result<Instant> local_day_start(std::string_view day);

// Local offset from UTC, in seconds, at an instant.
int64_t local_offset_seconds(Instant t);

// Whole seconds between two instants, rounded toward zero.
int64_t whole_seconds_between(Instant from, Instant to);

Instant now();

}  // namespace tamolu::db
