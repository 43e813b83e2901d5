// The answer records of the report and listing commands, and the pure parts
// of their work: page arithmetic, percentages and the timeline's passes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "db/records.h"
#include "db/sqlite.h"
#include "db/time_format.h"

namespace tamolu::commands {

// One stored span as the page sees it. Dates are written in the answer form
// (RFC 3339, UTC, "Z").
struct TriggerRow {
  int64_t id = 0;
  std::optional<std::string> title;
  std::optional<std::string> url;
  std::optional<std::string> bundle_identifier;
  std::optional<std::string> executable_name;
  std::vector<KeywordRow> keywords;
  db::Instant date_from{};
  db::Instant date_to{};
};
Json to_json(const TriggerRow& row);
// [pageCount (or, for one list, the row count), [TriggerRow...]]
Json trigger_page_json(int64_t first, const std::vector<TriggerRow>& rows);

struct CategoryReportRow {
  std::optional<int64_t> id;
  std::optional<std::string> name;
  int64_t seconds = 0;
};
Json to_json(const CategoryReportRow& row);

struct KeywordReportRow {
  int64_t id = 0;
  std::string keyword;
  std::optional<bool> is_productive;
  int64_t seconds = 0;
};
Json to_json(const KeywordReportRow& row);

struct ProductivityReport {
  int64_t total_seconds = 0;
  int64_t productive_percentage = 0;
  int64_t unproductive_percentage = 0;
  int64_t neutral_percentage = 0;
  int64_t productive_seconds = 0;
  int64_t unproductive_seconds = 0;
  int64_t focused_seconds = 0;
  int64_t focused_percentage = 0;
  int64_t neutral_seconds = 0;
};
Json to_json(const ProductivityReport& report);

// ceil(part / total * 100) in double precision, converted with saturation:
// NaN gives 0, beyond the 64-bit range the nearest end.
int64_t percentage(int64_t part, int64_t total);
int64_t saturating_i64(double v);

// Fills the totals and the four percentages from the three sums; an
// overflowing total is an error.
Result<ProductivityReport> make_productivity_report(int64_t productive, int64_t unproductive,
                                                    int64_t neutral, int64_t focused);

// ceil(count / limit); a limit below 1 is an error (the page count divides
// by it). `count` is a row count, so never negative.
Result<int64_t> page_count(int64_t count, int64_t limit);
// limit * (current_page - 1); an overflow is an error. A negative offset is
// left for the database, which reads it as 0.
Result<int64_t> page_offset(int64_t limit, int64_t current_page);
Status check_limit(int64_t limit);

// One block of the timeline; also one row of the timeline statement, already
// derived, before the rows are grouped into blocks.
struct TimelineEntry {
  db::Instant date_from{};
  db::Instant date_to{};
  int64_t seconds = 0;
  std::optional<bool> productivity;  // none also for every focused row
  bool is_focused = false;
};

struct Timeline {
  int64_t total_seconds = 0;
  int64_t max_seconds = 0;
  std::vector<TimelineEntry> entries;
};
// [totalSeconds, maxSeconds, [{dateFrom, dateTo, seconds, isProductive,
// isFocused}...]] as JSON text.
std::string timeline_json_text(const Timeline& timeline);

// Groups consecutive rows of equal productivity, drops groups under a fifth
// of the longest, and merges the neighbours that the dropping made. The
// totals are those of the grouping. Seconds that overflow are an error.
Result<Timeline> build_timeline(const std::vector<TimelineEntry>& rows);

// build_timeline over rows as they are read, without keeping them: a
// whole-year timeline has over a million. An overflow is kept until
// finish(), so that an error in reading a later row still comes first.
class TimelineGrouper {
 public:
  void add(const TimelineEntry& row);
  Result<Timeline> finish();

 private:
  void close();
  Timeline out_;
  std::vector<TimelineEntry> groups_;  // those that may still pass pass 2
  std::optional<TimelineEntry> open_;
  bool overflowed_ = false;
};

// A stored instant column's text, parsed; a text in neither stored form is
// a conversion error naming the column's index.
Result<db::Instant> parse_instant_column(std::string_view text, int col);

// A stored instant column, read as text and parsed; a text in neither stored
// form is a conversion error naming the column's index.
Result<db::Instant> read_instant_column(const db::Statement& s, int col);

}  // namespace tamolu::commands
