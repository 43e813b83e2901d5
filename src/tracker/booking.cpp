#include "tracker/booking.h"

#include <chrono>

#include "app/app.h"
#include "db/day_split.h"
#include "matcher/matcher.h"

namespace tamolu::tracker {

Result<int64_t> insert_trigger(db::Connection& conn, const WindowRecord& trigger) {
  TRY(conn.execute(
      "INSERT INTO triggers( title, url, bundle_identifier, executable_name, date_from, date_to ) "
      "VALUES(?, ?, ?, ?, ?, ?);",
      trigger.title, trigger.url, trigger.bundle_identifier, trigger.executable_name,
      db::format_stored_instant(trigger.date_from), db::format_stored_instant(trigger.date_to)));
  return conn.last_insert_rowid();
}

namespace {

// The one upsert of a category's day totals: Focus (1), Uncategorized (0)
// and the keywords' own categories all book through it.
Status add_category_day_seconds(db::Connection& conn, int64_t category_id,
                                const db::DayParts& parts) {
  for (const db::DayPart& part : parts) {
    TRY(conn.execute(
        "INSERT INTO daily_category_reports(category_id, seconds, date_created) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (category_id, date_created) DO UPDATE SET seconds = seconds + ?2;",
        category_id, part.seconds, part.day));
  }
  return {};
}

}  // namespace

Status record_focused_trigger(db::Connection& conn, int64_t trigger_id, db::Instant date_from,
                              db::Instant date_to) {
  TRY(conn.execute("INSERT OR IGNORE INTO focused_triggers(trigger_id) VALUES(?1);", trigger_id));
  return add_category_day_seconds(conn, 1, db::day_parts(date_from, date_to));
}

Status record_uncategorized_trigger(db::Connection& conn, int64_t trigger_id,
                                    const WindowRecord& trigger) {
  TRY(conn.execute("INSERT INTO uncategorized_triggers(trigger_id) VALUES(?1);", trigger_id));
  return add_category_day_seconds(conn, 0, db::day_parts(trigger.date_from, trigger.date_to));
}

Status record_trigger_keywords(db::Connection& conn, std::vector<int64_t> keyword_ids,
                               const WindowRecord& trigger, int64_t trigger_id) {
  const auto parts = db::day_parts(trigger.date_from, trigger.date_to);
  for (int64_t keyword_id : keyword_ids) {
    TRY(conn.execute("INSERT INTO trigger_keywords(trigger_id, keyword_id) VALUES(?, ?);",
                     trigger_id, keyword_id));
    for (const db::DayPart& part : parts) {
      TRY(conn.execute(
          "INSERT INTO daily_keyword_reports(keyword_id, seconds,  date_created) VALUES (?, ?2, ?) "
          "ON CONFLICT (keyword_id, date_created) DO UPDATE SET seconds = seconds + ?2;",
          keyword_id, part.seconds, part.day));
    }
  }
  return {};
}

Status add_category_seconds(db::Connection& conn, std::vector<int64_t> category_ids,
                            const WindowRecord& trigger) {
  const auto parts = db::day_parts(trigger.date_from, trigger.date_to);
  for (int64_t category_id : category_ids) TRY(add_category_day_seconds(conn, category_id, parts));
  return {};
}

Status emit_new_window_data(App& app, int64_t value) {
  if (!app.shell) return {};
  return app.shell->emit("newWindowData", nlohmann::ordered_json(value));
}

std::vector<int64_t> collect_category_ids(
    const std::vector<std::pair<int64_t, std::string>>& categories) {
  std::vector<int64_t> ids;
  ids.reserve(categories.size());
  for (const auto& category : categories) ids.push_back(category.first);
  return ids;
}

SpanMatch match_record(AppState& state, const WindowRecord& record) {
  SpanMatch match;
  std::optional<matcher::KeywordEntry> chosen;
  {
    // Lock order: url, title, executable, map; released in reverse at the
    // end of this block, before anyone takes the connection.
    auto url = state.url_matcher.read();
    auto title = state.title_matcher.read();
    auto executable = state.executable_matcher.read();
    auto entries = state.keyword_entries.read();
    const std::vector<matcher::Haystack> haystacks = {
        {&record.title, &*title},
        {&record.url, &*url},
        {&record.executable_name, &*executable},
        {&record.bundle_identifier, &*executable},
    };
    chosen = matcher::choose_keyword(haystacks, *entries, [&](const matcher::KeywordEntry& hit) {
      if (hit.is_productive == true)
        match.productivity = 1;
      else if (hit.is_productive == false)
        match.productivity = 0;
    });
  }
  if (chosen) {
    match.keyword_ids.push_back(chosen->id);
    match.category_ids = collect_category_ids(chosen->categories);
  }
  return match;
}

bool is_focused(Productivity closed, Productivity closing_match, int64_t closed_seconds) {
  if (closing_match != 1) return false;
  return closed == 1 || (closed == 2 && closed_seconds < 11);
}

Result<int64_t> store_span(db::Connection& conn, const WindowRecord& closed, bool focused,
                           std::vector<int64_t> keyword_ids, std::vector<int64_t> category_ids) {
  TRY_ASSIGN(db::Transaction transaction, db::Transaction::begin(conn));
  TRY_ASSIGN(int64_t trigger_id, insert_trigger(conn, closed));
  if (focused) TRY(record_focused_trigger(conn, trigger_id, closed.date_from, closed.date_to));
  if (!keyword_ids.empty() || !category_ids.empty()) {
    TRY(record_trigger_keywords(conn, std::move(keyword_ids), closed, trigger_id));
    TRY(add_category_seconds(conn, std::move(category_ids), closed));
  } else {
    TRY(record_uncategorized_trigger(conn, trigger_id, closed));
  }
  TRY(transaction.commit());
  return trigger_id;
}

}  // namespace tamolu::tracker
