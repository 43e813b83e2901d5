// How the seconds of a span fall on local calendar days: the one rule by
// which the tracker books a closed span and the re-matching books it again,
// so that re-matching what the tracker wrote gives back the same totals.
//
// Within one local day (full local date, not only the day of the month): one
// part, the span's whole seconds. Across local midnight: the elapsed seconds
// from the start of `from`'s second to the next local midnight on the first
// day, and the elapsed seconds from the last local midnight to `to` on the
// day of `to`; days in between get nothing. Elapsed time, not the wall clock,
// so a DST change inside the span never books an hour that did not pass (or
// loses one that did). Because the fraction of `from` is dropped, the two
// parts can add up to one second more than the span's whole seconds.
//
// The rule needs the local day of an instant over and over, and the C
// library's zone conversion takes a process-wide lock on every call; a
// DayCache remembers the UTC bounds of recently seen local days, so most
// lookups are two comparisons. A DayCache belongs to one thread and to one
// time zone: make a new one where the zone may have changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "db/time_format.h"

namespace tamolu::db {

// What the seconds of one span add to one local calendar day.
struct DayPart {
  std::string day;  // "%F", local
  int64_t seconds = 0;
};

// One or two parts, in day order.
struct DayParts {
  std::array<DayPart, 2> parts;
  int count = 0;
  const DayPart* begin() const { return parts.data(); }
  const DayPart* end() const { return parts.data() + count; }
};

class DayCache {
 public:
  struct Day {
    std::string text;        // "%F"
    Instant start, end;  // this local midnight and the next one, as instants
    bool constant = false;   // one UTC offset from start to end
  };

  // The local day of `t`. For a day whose offset changes (a DST day) the
  // answer is built afresh each time and `constant` is false.
  const Day& day_of(Instant t);

 private:
  std::vector<Day> days_;  // constant-offset days only, a few at most
  size_t next_slot_ = 0;
  Day scratch_;
};

// The day parts of a span from `from` to `to`.
DayParts day_parts(DayCache& cache, Instant from, Instant to);

// The same with a cache of its own, for a single span.
DayParts day_parts(Instant from, Instant to);

}  // namespace tamolu::db
