// What the re-match writes: the links and uncategorized marks brought to
// the workers' outcomes, and the day totals replaced by the workers' sums.
// On the command thread, with the connection locked, inside the re-match's
// transaction and with foreign keys paused (rematch.cpp says why they hold).
//
// The totals are not booked through the tracker's booking
// (tracker/booking.h): they are summed whole in memory and written once,
// over totals wiped first. The day split is the same (db/day_split.h).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "base/result.h"
#include "db/sqlite.h"
#include "matcher/rematch_queue.h"
#include "matcher/rematch_read.h"
#include "matcher/rematch_worker.h"

namespace tamolu::matcher::rematch {

// What enforced foreign keys would refuse: a total (and so a link: every
// matched trigger books its keyword at least once) for a keyword or a
// category that is gone, possible only while the last rebuild of the
// matcher has failed. Answers SQLite's own text for it.
Status check_owners_exist(db::Connection& conn, const Totals& totals);

// Brings links and marks to the outcomes (in trigger id order), touching
// only the rows that change. `links` and `marks` are what is stored now,
// sorted; links of triggers that no longer exist go too. All links of a
// trigger whose links change go before its new link is written.
Status write_links_and_marks(db::Connection& conn, const std::deque<ChunkResult>& outcomes,
                             const std::vector<Link>& links, const std::vector<int64_t>& marks);

// Replaces every keyword and category day total with `totals`.
Status write_totals(db::Connection& conn, const Totals& totals);

}  // namespace tamolu::matcher::rematch
