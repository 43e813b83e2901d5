// A re-match worker (rematch_worker.h): runs on a worker thread with no
// connection lock, read-locking the matcher a batch at a time.
#include "matcher/rematch_worker.h"

#include <algorithm>
#include <array>
#include <optional>

#include "app/app.h"
#include "db/day_split.h"
#include "db/time_format.h"
#include "matcher/matcher.h"

namespace tamolu::matcher::rematch {

namespace {

// Workers read-lock the matcher once per this many triggers rather than once
// per trigger: the command holds the connection, so a rebuild cannot start
// before the re-match ends and every batch sees the same matcher anyway.
constexpr size_t kLockBatch = 256;

struct PastTrigger {
  int64_t id = 0;
  std::optional<std::string> url, title, executable_name, bundle_identifier;
  db::Instant date_from{}, date_to{};
};

void book(Totals& totals, bool keyword, int64_t owner, const db::DayParts& parts) {
  for (const db::DayPart& part : parts) totals[TotalKey{keyword, owner, part.day}] += part.seconds;
}

}  // namespace

void match_chunks(AppState& state, ChunkQueue& queue, const std::vector<int64_t>& focused,
                  const RematchOptions& options, Totals& totals) {
  db::DayCache days;
  while (auto chunk = queue.pop()) {
    const RawRows& raw = chunk->rows;
    const std::vector<RawRows::Row>& rows = raw.rows;
    std::vector<Outcome>& out = chunk->result->outcomes;
    out.reserve(rows.size());
    auto next_focused =
        rows.empty() ? focused.end() : std::lower_bound(focused.begin(), focused.end(), rows.front().id);
    PastTrigger t;
    size_t i = 0;
    while (i < rows.size()) {
      if (queue.failed()) return;
      const size_t end = std::min(rows.size(), i + kLockBatch);
      // Lock order: url, title, executable, map.
      auto url = state.url_matcher.read();
      auto title = state.title_matcher.read();
      auto executable = state.executable_matcher.read();
      auto entries = state.keyword_entries.read();
      for (; i < end; ++i) {
        const RawRows::Row& row = rows[i];
        t.id = row.id;
        t.url = raw.text(row, 0);
        t.title = raw.text(row, 1);
        t.executable_name = raw.text(row, 2);
        t.bundle_identifier = raw.text(row, 3);
        Result<db::Instant> from = db::parse_stored_instant(raw.view(row, 4));
        Result<db::Instant> to = from ? db::parse_stored_instant(raw.view(row, 5)) : from;
        if (!to) {
          chunk->result->status = to.error();
          break;
        }
        t.date_from = *from;
        t.date_to = *to;
        if (options.before_match) options.before_match(t.id);
        // The re-match's own order: url before title.
        const std::array<Haystack, 4> haystacks = {{{&t.url, &*url},
                                                    {&t.title, &*title},
                                                    {&t.executable_name, &*executable},
                                                    {&t.bundle_identifier, &*executable}}};
        const KeywordEntry* entry = choose_keyword_entry(haystacks, *entries);
        const db::DayParts parts = db::day_parts(days, t.date_from, t.date_to);
        if (entry) {
          book(totals, true, entry->id, parts);
          for (const auto& category : entry->categories) book(totals, false, category.first, parts);
          out.push_back({t.id, entry->id});
        } else {
          book(totals, false, 0, parts);
          out.push_back({t.id, std::nullopt});
        }
        while (next_focused != focused.end() && *next_focused < t.id) ++next_focused;
        if (next_focused != focused.end() && *next_focused == t.id) book(totals, false, 1, parts);
      }
      if (!chunk->result->status) break;
    }
  }
}

}  // namespace tamolu::matcher::rematch
