// How the seconds of a stored span fall on local calendar days, for the
// re-matching of past activity.
//
// Two rules live here. The re-match books a keyword (and its categories) by
// its own rule: both ends taken in local time with their fractions dropped;
// ends on different days of the month give 86400 minus the first end's
// seconds since local midnight on the first day and the last end's seconds
// since local midnight on the last day; otherwise the difference in whole
// seconds on the last day. The Uncategorized (0) and Focus (1) totals are
// rebuilt by the tracker's rule instead (tracker_day_parts), so that what a
// re-match books there equals what the tracker booked for the same spans.
//
// Both rules need the local day of an instant over and over, and the C
// library's zone conversion takes a process-wide lock on every call; a
// DayCache remembers the UTC bounds of recently seen local days, so most
// lookups are two comparisons. One DayCache per thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "db/time_format.h"

namespace tamolu::matcher {

struct DayBooking {
  std::string day;  // local calendar day, "%F"
  int64_t seconds = 0;
};

// One or two bookings, in day order.
struct DayBookings {
  std::array<DayBooking, 2> parts;
  int count = 0;
  const DayBooking* begin() const { return parts.data(); }
  const DayBooking* end() const { return parts.data() + count; }
};

class DayCache {
 public:
  struct Day {
    std::string text;          // "%F"
    db::Instant start, end;    // this local midnight and the next one, as instants
    int day_of_month = 0;
    bool constant = false;     // one UTC offset from start to end
  };

  // The local day of `t`. For a day whose offset changes (a DST day) the
  // answer is built afresh each time and `constant` is false.
  const Day& day_of(db::Instant t);

 private:
  std::vector<Day> days_;  // constant-offset days only, a few at most
  size_t next_slot_ = 0;
  Day scratch_;
};

// The re-match's own bookings of a span from `from` to `to`.
DayBookings rematch_day_bookings(DayCache& cache, db::Instant from, db::Instant to);

// The tracker's day parts of a span: within one local day, the span's whole
// seconds on that day; across local midnight, the seconds from `from`'s
// second to the next local midnight, then the seconds from `to`'s local
// midnight to `to`.
DayBookings tracker_day_parts(DayCache& cache, db::Instant from, db::Instant to);

}  // namespace tamolu::matcher
