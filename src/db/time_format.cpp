#include "db/time_format.h"

#include <ctime>
#include <optional>

namespace tamolu::db {

namespace {

using namespace std::chrono;

// Writes v as exactly `width` digits, most significant first.
char* put_digits(char* p, uint64_t v, int width) {
  for (int i = width - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return p + width;
}

// Room for the longest text: a signed six-digit year, nine fraction digits
// and the six-character suffix make 38 bytes.
constexpr size_t kMaxInstantText = 48;

// Written into one buffer: a year's timeline formats a few hundred thousand
// of these, and piecing the text together from small strings cost more than
// reading the spans it shows.
char* write_instant(char* p, Instant t, char sep, std::string_view suffix) {
  auto day = floor<days>(t);
  year_month_day ymd{day};
  auto tod = t - day;  // [0, 1 day)
  const auto secs = static_cast<uint64_t>(duration_cast<seconds>(tod).count());
  const auto nanos = static_cast<uint64_t>(tod.count() % 1000000000);
  const int y = static_cast<int>(ymd.year());
  if (y < 0) *p++ = '-';
  // At least four digits; an instant's year never needs more than six.
  const uint64_t abs_year = static_cast<uint64_t>(y < 0 ? -static_cast<int64_t>(y) : y);
  int width = 4;
  for (uint64_t rest = abs_year / 10000; rest > 0; rest /= 10) ++width;
  p = put_digits(p, abs_year, width);
  *p++ = '-';
  p = put_digits(p, static_cast<unsigned>(ymd.month()), 2);
  *p++ = '-';
  p = put_digits(p, static_cast<unsigned>(ymd.day()), 2);
  *p++ = sep;
  p = put_digits(p, secs / 3600, 2);
  *p++ = ':';
  p = put_digits(p, secs / 60 % 60, 2);
  *p++ = ':';
  p = put_digits(p, secs % 60, 2);
  // The fraction in 3, 6 or 9 digits, the fewest that hold it exactly.
  if (nanos != 0) {
    *p++ = '.';
    if (nanos % 1000000 == 0) p = put_digits(p, nanos / 1000000, 3);
    else if (nanos % 1000 == 0) p = put_digits(p, nanos / 1000, 6);
    else p = put_digits(p, nanos, 9);
  }
  for (char c : suffix) *p++ = c;
  return p;
}

std::string format_with(Instant t, char sep, std::string_view suffix) {
  char buf[kMaxInstantText];
  return std::string(buf, static_cast<size_t>(write_instant(buf, t, sep, suffix) - buf));
}

bool digits_at(std::string_view s, size_t pos, size_t n, int& out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (size_t i = 0; i < n; ++i) {
    char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

enum class OffsetRule { kRequired, kOptional };

// Two digits at p, or -1.
int two_digits(const char* p) {
  const unsigned a = static_cast<unsigned char>(p[0]) - '0';
  const unsigned b = static_cast<unsigned char>(p[1]) - '0';
  return a <= 9 && b <= 9 ? static_cast<int>(a * 10 + b) : -1;
}

// The form this program stores, "YYYY-MM-DD HH:MM:SS[.fff[fff[fff]]]+00:00",
// read at fixed places: a year's timeline reads a million of these. Any
// other text, and any field out of range, is left to the full reader, which
// gives the same instant or the error.
std::optional<Instant> parse_stored_form(std::string_view s) {
  const size_t n = s.size();
  if (n != 25 && n != 29 && n != 32 && n != 35) return std::nullopt;
  const char* p = s.data();
  if (p[4] != '-' || p[7] != '-' || p[10] != ' ' || p[13] != ':' || p[16] != ':' ||
      s.substr(n - 6) != "+00:00")
    return std::nullopt;
  const int c = two_digits(p), yy = two_digits(p + 2), mo = two_digits(p + 5),
            d = two_digits(p + 8), h = two_digits(p + 11), mi = two_digits(p + 14),
            se = two_digits(p + 17);
  if ((c | yy | mo | d | h | mi | se) < 0) return std::nullopt;
  int64_t nanos = 0;
  if (n > 25) {
    if (p[19] != '.') return std::nullopt;
    const size_t digits = n - 26;
    for (size_t i = 0; i < digits; ++i) {
      const unsigned v = static_cast<unsigned char>(p[20 + i]) - '0';
      if (v > 9) return std::nullopt;
      nanos = nanos * 10 + v;
    }
    for (size_t i = digits; i < 9; ++i) nanos *= 10;
  }
  const int y = c * 100 + yy;
  year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  if (!ymd.ok() || y < 1678 || y > 2261 || h > 23 || mi > 59 || se > 60) return std::nullopt;
  return sys_days{ymd} + hours{h} + minutes{mi} + seconds{se} + nanoseconds{nanos};
}

Result<Instant> parse_instant(std::string_view s, OffsetRule rule) {
  auto bad = [&] { return make_error("input contains invalid characters"); };
  int y, mo, d, h, mi, se;
  if (!digits_at(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !digits_at(s, 5, 2, mo) ||
      s[7] != '-' || !digits_at(s, 8, 2, d) || (s[10] != ' ' && s[10] != 'T' && s[10] != 't') ||
      !digits_at(s, 11, 2, h) || s[13] != ':' || !digits_at(s, 14, 2, mi) || s[16] != ':' ||
      !digits_at(s, 17, 2, se))
    return bad();
  size_t pos = 19;
  int64_t nanos = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    size_t start = pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      if (pos - start < 9) nanos = nanos * 10 + (s[pos] - '0');
      ++pos;
    }
    size_t n = pos - start;
    if (n == 0) return bad();
    for (size_t i = n; i < 9; ++i) nanos *= 10;
  }
  int64_t offset = 0;
  if (pos == s.size()) {
    if (rule == OffsetRule::kRequired) return make_error("premature end of input");
  } else if (s[pos] == 'Z' || s[pos] == 'z') {
    ++pos;
  } else if (s[pos] == '+' || s[pos] == '-') {
    int sign = s[pos] == '-' ? -1 : 1;
    ++pos;
    int oh = 0, om = 0;
    if (!digits_at(s, pos, 2, oh)) return bad();
    pos += 2;
    if (pos < s.size() && s[pos] == ':') {
      ++pos;
      if (!digits_at(s, pos, 2, om)) return bad();
      pos += 2;
    } else if (pos < s.size()) {
      if (!digits_at(s, pos, 2, om)) return bad();
      pos += 2;
    } else if (rule == OffsetRule::kRequired) {
      return bad();
    }
    if (oh > 23 || om > 59) return make_error("input is out of range");
    offset = sign * (oh * 3600 + om * 60);
  } else {
    return bad();
  }
  if (pos != s.size()) return make_error("trailing input");
  year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // Instants count nanoseconds in 64 bits: about 1677-09-21 to 2262-04-11.
  // Years outside 1678..2261 would overflow that count, so they are refused.
  if (!ymd.ok() || y < 1678 || y > 2261 || h > 23 || mi > 59 || se > 60)
    return make_error("input is out of range");
  // A leap second (":60") is folded onto the following second.
  Instant t = sys_days{ymd} + hours{h} + minutes{mi} + seconds{se} + nanoseconds{nanos} -
              seconds{offset};
  return t;
}

// The first instant whose local date is `date`. mktime alone is not enough
// where a zone moves its clock at midnight: it resolves an ambiguous 00:00 by
// a hint that glibc keeps from earlier calls, so the same day could start at
// either of two instants, and a skipped 00:00 to either side of the gap.
// Both readings of 00:00 are tried; of those that fall on that date the
// earliest wins (where 00:00 was skipped, that is the moment of the change).
Instant first_instant_of_day(year_month_day date) {
  const int y = static_cast<int>(date.year()) - 1900;
  const int mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  const int mday = static_cast<int>(static_cast<unsigned>(date.day()));
  std::optional<time_t> best;
  for (int dst : {-1, 0, 1}) {
    struct tm tm {};
    tm.tm_year = y;
    tm.tm_mon = mon;
    tm.tm_mday = mday;
    tm.tm_isdst = dst;
    time_t r = mktime(&tm);  // rewrites tm
    struct tm back {};
    if (!localtime_r(&r, &back)) continue;
    if (back.tm_year != y || back.tm_mon != mon || back.tm_mday != mday) continue;
    if (!best || r < *best) best = r;
  }
  if (!best) {
    // No reading lands on the date (cannot happen in a real zone); keep
    // mktime's own answer.
    struct tm tm {};
    tm.tm_year = y;
    tm.tm_mon = mon;
    tm.tm_mday = mday;
    tm.tm_isdst = -1;
    best = mktime(&tm);
  }
  return Instant(seconds(*best));
}

}  // namespace

std::string format_stored_instant(Instant t) { return format_with(t, ' ', "+00:00"); }
std::string format_answer_instant(Instant t) { return format_with(t, 'T', "Z"); }

void append_answer_instant(std::string& out, Instant t) {
  char buf[kMaxInstantText];
  out.append(buf, static_cast<size_t>(write_instant(buf, t, 'T', "Z") - buf));
}

Result<Instant> parse_rfc3339(std::string_view text) {
  return parse_instant(text, OffsetRule::kRequired);
}

Result<Instant> parse_stored_instant(std::string_view text) {
  if (std::optional<Instant> t = parse_stored_form(text)) return *t;
  return parse_instant(text, OffsetRule::kOptional);
}

std::string local_day(Instant t) {
  time_t secs = static_cast<time_t>(floor<seconds>(t).time_since_epoch().count());
  struct tm tm {};
  localtime_r(&secs, &tm);
  char buf[16];
  strftime(buf, sizeof buf, "%F", &tm);
  return buf;
}

int64_t local_offset_seconds(Instant t) {
  time_t secs = static_cast<time_t>(floor<seconds>(t).time_since_epoch().count());
  struct tm tm {};
  localtime_r(&secs, &tm);
  return tm.tm_gmtoff;
}

Instant next_local_midnight(Instant t) {
  time_t secs = static_cast<time_t>(floor<seconds>(t).time_since_epoch().count());
  struct tm tm {};
  localtime_r(&secs, &tm);
  year_month_day next{sys_days{year_month_day{year{tm.tm_year + 1900},
                                              month{static_cast<unsigned>(tm.tm_mon + 1)},
                                              day{static_cast<unsigned>(tm.tm_mday)}}} +
                      days{1}};
  return first_instant_of_day(next);
}

Result<Instant> local_day_start(std::string_view day) {
  int y, mo, d;
  if (day.size() != 10 || !digits_at(day, 0, 4, y) || day[4] != '-' || !digits_at(day, 5, 2, mo) ||
      day[7] != '-' || !digits_at(day, 8, 2, d))
    return make_error("invalid day text");
  // Out-of-range fields roll over as mktime rolls them ("2024-02-30" is
  // 1 March).
  struct tm tm {};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = 12;
  timegm(&tm);
  return first_instant_of_day(year_month_day{year{tm.tm_year + 1900},
                                             month{static_cast<unsigned>(tm.tm_mon + 1)},
                                             std::chrono::day{static_cast<unsigned>(tm.tm_mday)}});
}

int64_t whole_seconds_between(Instant from, Instant to) {
  // Whole seconds and the rest apart: `to - from` in nanoseconds overflows
  // for instants more than 292 years apart.
  auto from_s = floor<seconds>(from), to_s = floor<seconds>(to);
  int64_t secs = (to_s - from_s).count();
  int64_t nanos = ((to - to_s) - (from - from_s)).count();  // (-1e9, 1e9)
  if (secs > 0 && nanos < 0) return secs - 1;
  if (secs < 0 && nanos > 0) return secs + 1;
  return secs;
}

Instant now() { return time_point_cast<nanoseconds>(system_clock::now()); }

}  // namespace tamolu::db
