// Booking a closed span: its `triggers` row, keyword links, focus and
// uncategorized marks, and the per-day keyword and category totals.
//
// The tracker's booking. Re-matching past activity does not book through
// it: it sums every span's seconds in memory and replaces the totals whole
// (matcher/rematch_write.h). Both split a span into local days with the one
// day split (db/day_split.h) and book it to the same owners (its keyword
// and the keyword's categories, else Uncategorized, and Focus when
// focused), so re-matching what the tracker wrote gives back its totals.
// Every function here only runs statements on the connection it is given;
// the caller holds the connection lock and owns the transaction
// (store_span opens its own). A "closed trigger" is a WindowRecord whose
// date_to and seconds have been set.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/tracker_channel.h"
#include "base/result.h"
#include "db/sqlite.h"

namespace tamolu {
struct App;
struct AppState;
}

namespace tamolu::tracker {

using Productivity = uint8_t;

// The new row id of the closed trigger's `triggers` row.
Result<int64_t> insert_trigger(db::Connection& conn, const WindowRecord& trigger);

// Marks the trigger focused and adds its seconds (recomputed from the two
// instants) to the Focus category (1), per day part.
Status record_focused_trigger(db::Connection& conn, int64_t trigger_id, db::Instant date_from,
                              db::Instant date_to);

// Marks the trigger uncategorized and adds its seconds to category 0.
Status record_uncategorized_trigger(db::Connection& conn, int64_t trigger_id,
                                    const WindowRecord& trigger);

// Per keyword, in list order: the link to the trigger, then the keyword's
// day totals.
Status record_trigger_keywords(db::Connection& conn, std::vector<int64_t> keyword_ids,
                               const WindowRecord& trigger, int64_t trigger_id);

// The trigger's seconds on each category's day totals, in list order.
Status add_category_seconds(db::Connection& conn, std::vector<int64_t> category_ids,
                            const WindowRecord& trigger);

// Emits "newWindowData" with the integer as its payload.
Status emit_new_window_data(App& app, int64_t value);

// The category ids of a keyword entry's categories, in the same order.
std::vector<int64_t> collect_category_ids(
    const std::vector<std::pair<int64_t, std::string>>& categories);

// The match of one record: the chosen keyword (at most one) with its
// categories, and the match productivity.
struct SpanMatch {
  std::vector<int64_t> keyword_ids;
  std::vector<int64_t> category_ids;
  Productivity productivity = 2;
};

// Classifies a record in the tracker's haystack order (title, url,
// executable name, bundle identifier). Read-locks the url, title and
// executable searchers and the keyword map in that order and releases them
// before it returns; the caller must not hold the connection lock.
// Productivity: any unproductive hit makes it 0, a productive hit 1 (and
// ends the search).
SpanMatch match_record(AppState& state, const WindowRecord& record);

// A closed span is focused when the sample closing it matched productively
// and the span itself was productive, or neutral and shorter than 11 s.
bool is_focused(Productivity closed, Productivity closing_match, int64_t closed_seconds);

// Stores one closed span in a single transaction: the trigger, the focus
// mark when `focused`, then the keyword links with keyword and category day
// totals, or, with both lists empty, the uncategorized mark. On any error
// nothing of the span stays written. Answers the new trigger id.
Result<int64_t> store_span(db::Connection& conn, const WindowRecord& closed, bool focused,
                           std::vector<int64_t> keyword_ids, std::vector<int64_t> category_ids);

}  // namespace tamolu::tracker
