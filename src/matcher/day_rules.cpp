#include "matcher/day_rules.h"

#include <chrono>

namespace tamolu::matcher {

namespace {

using std::chrono::floor;
using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr size_t kCachedDays = 8;

int day_of_month(const std::string& text) {
  // "%F": the day is the last two characters.
  if (text.size() < 2) return 0;
  return (text[text.size() - 2] - '0') * 10 + (text[text.size() - 1] - '0');
}

// Seconds since local midnight on the wall clock (hour * 3600 + minute * 60
// + second), the fraction dropped.
int64_t wall_seconds_of_day(const DayCache::Day& day, db::Instant t) {
  if (day.constant) return db::whole_seconds_between(day.start, floor<seconds>(t));
  int64_t local = floor<seconds>(t).time_since_epoch().count() + db::local_offset_seconds(t);
  int64_t r = local % 86400;
  return r < 0 ? r + 86400 : r;
}

}  // namespace

const DayCache::Day& DayCache::day_of(db::Instant t) {
  for (const Day& d : days_)
    if (d.start <= t && t < d.end) return d;

  Day day;
  day.text = db::local_day(t);
  day.day_of_month = day_of_month(day.text);
  day.end = db::next_local_midnight(t);
  auto start = db::local_day_start(day.text);
  day.start = start ? *start : floor<seconds>(t);
  day.constant = start && day.start <= t && t < day.end &&
                 db::local_offset_seconds(day.start) ==
                     db::local_offset_seconds(day.end - nanoseconds(1));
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

DayBookings rematch_day_bookings(DayCache& cache, db::Instant from, db::Instant to) {
  DayBookings out;
  const DayCache::Day& first = cache.day_of(from);
  const int first_mday = first.day_of_month;
  const int64_t first_seconds = wall_seconds_of_day(first, from);
  std::string first_text = first.text;
  const DayCache::Day& last = cache.day_of(to);  // may reuse `first`'s storage
  if (first_mday != last.day_of_month) {
    out.parts[0] = {std::move(first_text), 86400 - first_seconds};
    out.parts[1] = {last.text, wall_seconds_of_day(last, to)};
    out.count = 2;
  } else {
    out.parts[0] = {last.text, db::whole_seconds_between(floor<seconds>(from), floor<seconds>(to))};
    out.count = 1;
  }
  return out;
}

DayBookings tracker_day_parts(DayCache& cache, db::Instant from, db::Instant to) {
  DayBookings out;
  const DayCache::Day& first = cache.day_of(from);
  std::string first_text = first.text;
  const db::Instant first_end = first.end;
  const DayCache::Day& last = cache.day_of(to);
  if (first_text == last.text) {
    out.parts[0] = {last.text, db::whole_seconds_between(from, to)};
    out.count = 1;
  } else {
    out.parts[0] = {std::move(first_text),
                    db::whole_seconds_between(floor<seconds>(from), first_end)};
    out.parts[1] = {last.text, db::whole_seconds_between(last.start, to)};
    out.count = 2;
  }
  return out;
}

}  // namespace tamolu::matcher
