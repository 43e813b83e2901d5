#include "db/day_split.h"

#include <chrono>

namespace tamolu::db {

namespace {

using std::chrono::floor;
using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr size_t kCachedDays = 8;

}  // namespace

const DayCache::Day& DayCache::day_of(Instant t) {
  for (const Day& d : days_)
    if (d.start <= t && t < d.end) return d;

  Day day;
  day.text = local_day(t);
  day.end = next_local_midnight(t);
  auto start = local_day_start(day.text);
  day.start = start ? *start : floor<seconds>(t);
  day.constant = start && day.start <= t && t < day.end &&
                 local_offset_seconds(day.start) ==
                     local_offset_seconds(day.end - nanoseconds(1));
  if (!day.constant) {
    scratch_ = std::move(day);
    return scratch_;
  }
  if (days_.size() < kCachedDays) {
    days_.push_back(std::move(day));
    return days_.back();
  }
  Day& slot = days_[next_slot_];
  next_slot_ = (next_slot_ + 1) % kCachedDays;
  slot = std::move(day);
  return slot;
}

DayParts day_parts(DayCache& cache, Instant from, Instant to) {
  DayParts out;
  const DayCache::Day& first = cache.day_of(from);
  std::string first_text = first.text;
  const Instant first_end = first.end;
  const DayCache::Day& last = cache.day_of(to);  // may reuse `first`'s storage
  if (first_text == last.text) {
    out.parts[0] = {last.text, whole_seconds_between(from, to)};
    out.count = 1;
  } else {
    // The first day's part counts from the start of `from`'s second, so a
    // span from 23:59:50.4 books 10 seconds on its first day.
    out.parts[0] = {std::move(first_text),
                    whole_seconds_between(floor<seconds>(from), first_end)};
    out.parts[1] = {last.text, whole_seconds_between(last.start, to)};
    out.count = 2;
  }
  return out;
}

DayParts day_parts(Instant from, Instant to) {
  DayCache cache;
  return day_parts(cache, from, to);
}

}  // namespace tamolu::db
