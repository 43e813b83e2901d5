#include "commands/select_records.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tamolu::commands {

namespace {

Json opt(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }
Json opt(const std::optional<bool>& v) { return v ? Json(*v) : Json(nullptr); }
Json opt(const std::optional<int64_t>& v) { return v ? Json(*v) : Json(nullptr); }

Error overflow() { return make_error("integer overflow"); }

}  // namespace

Json to_json(const TriggerRow& r) {
  Json o = Json::object();
  o["id"] = r.id;
  o["title"] = opt(r.title);
  o["url"] = opt(r.url);
  o["bundleIdentifier"] = opt(r.bundle_identifier);
  o["executableName"] = opt(r.executable_name);
  o["keywords"] = tamolu::to_json(r.keywords);
  o["dateFrom"] = db::format_answer_instant(r.date_from);
  o["dateTo"] = db::format_answer_instant(r.date_to);
  return o;
}

Json trigger_page_json(int64_t first, const std::vector<TriggerRow>& rows) {
  Json list = Json::array();
  for (const auto& r : rows) list.push_back(to_json(r));
  return Json::array({first, std::move(list)});
}

Json to_json(const CategoryReportRow& r) {
  Json o = Json::object();
  o["id"] = opt(r.id);
  o["name"] = opt(r.name);
  o["seconds"] = r.seconds;
  return o;
}

Json to_json(const KeywordReportRow& r) {
  Json o = Json::object();
  o["id"] = r.id;
  o["keyword"] = r.keyword;
  o["isProductive"] = opt(r.is_productive);
  o["seconds"] = r.seconds;
  return o;
}

Json to_json(const ProductivityReport& p) {
  Json o = Json::object();
  o["totalSeconds"] = p.total_seconds;
  o["productivePercentage"] = p.productive_percentage;
  o["unproductivePercentage"] = p.unproductive_percentage;
  o["neutralPercentage"] = p.neutral_percentage;
  o["productiveSeconds"] = p.productive_seconds;
  o["unproductiveSeconds"] = p.unproductive_seconds;
  o["focusedSeconds"] = p.focused_seconds;
  o["focusedPercentage"] = p.focused_percentage;
  o["neutralSeconds"] = p.neutral_seconds;
  return o;
}

int64_t saturating_i64(double v) {
  if (std::isnan(v)) return 0;
  // 2^63 is exactly representable; every double below it converts safely.
  constexpr double kTwo63 = 9223372036854775808.0;
  if (v >= kTwo63) return std::numeric_limits<int64_t>::max();
  if (v < -kTwo63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

int64_t percentage(int64_t part, int64_t total) {
  return saturating_i64(std::ceil(static_cast<double>(part) / static_cast<double>(total) * 100.0));
}

Result<ProductivityReport> make_productivity_report(int64_t productive, int64_t unproductive,
                                                    int64_t neutral, int64_t focused) {
  ProductivityReport p;
  int64_t partial = 0;
  if (__builtin_add_overflow(productive, unproductive, &partial) ||
      __builtin_add_overflow(partial, neutral, &p.total_seconds))
    return overflow();
  p.productive_seconds = productive;
  p.unproductive_seconds = unproductive;
  p.neutral_seconds = neutral;
  p.focused_seconds = focused;
  p.productive_percentage = percentage(productive, p.total_seconds);
  p.unproductive_percentage = percentage(unproductive, p.total_seconds);
  p.neutral_percentage = percentage(neutral, p.total_seconds);
  p.focused_percentage = percentage(focused, p.total_seconds);
  return p;
}

Status check_limit(int64_t limit) {
  if (limit < 1)
    return make_error("limit must be 1 or more, got " + std::to_string(limit), ErrorKind::kInvalid);
  return {};
}

Result<int64_t> page_count(int64_t count, int64_t limit) {
  TRY(check_limit(limit));
  // Equal to (count + limit - 1) / limit for count >= 0, without the sum
  // that overflows for a large limit.
  if (count <= 0) return int64_t{0};
  return (count - 1) / limit + 1;
}

Result<int64_t> page_offset(int64_t limit, int64_t current_page) {
  int64_t before = 0, offset = 0;
  if (__builtin_sub_overflow(current_page, int64_t{1}, &before) ||
      __builtin_mul_overflow(limit, before, &offset))
    return make_error("page out of range: limit " + std::to_string(limit) + " times page " +
                          std::to_string(current_page) + " overflows",
                      ErrorKind::kInvalid);
  return offset;
}

namespace {

void append_int(std::string& out, int64_t v) {
  char buf[24];
  out.append(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
}

const char* bool_text(bool v) { return v ? "true" : "false"; }

}  // namespace

// Written as text, byte for byte what dump writes for the same values as a
// tree: the keys in order, no blanks, and only ASCII in the instants, so
// nothing needs escaping.
std::string timeline_json_text(const Timeline& t) {
  std::string out;
  // Each entry takes at most about 170 bytes, most often 130.
  out.reserve(64 + t.entries.size() * 136);
  out += '[';
  append_int(out, t.total_seconds);
  out += ',';
  append_int(out, t.max_seconds);
  out += ",[";
  bool first = true;
  for (const TimelineEntry& e : t.entries) {
    out += first ? "{\"dateFrom\":\"" : ",{\"dateFrom\":\"";
    first = false;
    db::append_answer_instant(out, e.date_from);
    out += "\",\"dateTo\":\"";
    db::append_answer_instant(out, e.date_to);
    out += "\",\"seconds\":";
    append_int(out, e.seconds);
    out += ",\"isProductive\":";
    out += e.productivity ? bool_text(*e.productivity) : "null";
    out += ",\"isFocused\":";
    out += bool_text(e.is_focused);
    out += '}';
  }
  out += "]]";
  return out;
}

// Pass 1, as the rows arrive: consecutive rows of equal productivity form
// one group; a group takes the end and the focus mark of its latest row.
void TimelineGrouper::add(const TimelineEntry& r) {
  if (overflowed_) return;
  if (open_ && open_->productivity == r.productivity) {
    if (__builtin_add_overflow(open_->seconds, r.seconds, &open_->seconds)) overflowed_ = true;
    open_->date_to = r.date_to;
    open_->is_focused = r.is_focused;
    return;
  }
  close();
  open_ = r;
}

namespace {

// Pass 2's test: a group is kept when it lasts at least a fifth of the
// longest, compared in single precision as the bar is drawn; 0 / 0 is NaN
// and never passes.
bool lasts_a_fifth(int64_t seconds, int64_t max_seconds) {
  return static_cast<float>(seconds) / static_cast<float>(max_seconds) >= 0.2f;
}

}  // namespace

// A group that fails pass 2 against the longest so far fails it against the
// longest of all, which is no shorter: a longer group divides by at least as
// much, and one of no time fails either way. Only the others are kept until
// finish(): over a year, that is a fraction of the groups.
void TimelineGrouper::close() {
  if (!open_ || overflowed_) return;
  if (open_->seconds > out_.max_seconds) out_.max_seconds = open_->seconds;
  if (__builtin_add_overflow(out_.total_seconds, open_->seconds, &out_.total_seconds))
    overflowed_ = true;
  if (lasts_a_fifth(open_->seconds, out_.max_seconds)) groups_.push_back(*open_);
  open_.reset();
}

Result<Timeline> TimelineGrouper::finish() {
  close();
  if (overflowed_) return overflow();
  Timeline out = std::move(out_);
  // Pass 2 (against the longest of all) and pass 3: neighbours of equal
  // productivity that the dropping made merge.
  std::optional<TimelineEntry> block;
  for (const auto& g : groups_) {
    if (!lasts_a_fifth(g.seconds, out.max_seconds)) continue;
    if (block && block->productivity == g.productivity) {
      if (__builtin_add_overflow(block->seconds, g.seconds, &block->seconds)) return overflow();
      block->date_to = g.date_to;
      block->is_focused = g.is_focused;
      continue;
    }
    if (block) out.entries.push_back(*block);
    block = g;
  }
  if (block) out.entries.push_back(*block);
  return out;
}

Result<Timeline> build_timeline(const std::vector<TimelineEntry>& rows) {
  TimelineGrouper grouper;
  for (const auto& r : rows) grouper.add(r);
  return grouper.finish();
}

Result<db::Instant> parse_instant_column(std::string_view text, int col) {
  auto t = db::parse_stored_instant(text);
  if (!t)
    return make_error("Conversion error from type Text at index: " + std::to_string(col) + ", " +
                      t.error_text());
  return *t;
}

Result<db::Instant> read_instant_column(const db::Statement& s, int col) {
  // Read in place: a whole-year timeline reads two million of these.
  if (std::optional<std::string_view> text = s.text_in_place(col))
    return parse_instant_column(*text, col);
  TRY_ASSIGN(std::string copy, s.get_text(col));
  return parse_instant_column(copy, col);
}

}  // namespace tamolu::commands
