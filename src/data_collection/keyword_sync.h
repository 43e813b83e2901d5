// One pass of the keyword sync: import the well-voted vendor keywords the
// catalogue lacks, submit the keywords not yet submitted, and mark as
// submitted exactly those the vendor accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/result.h"
#include "data_collection/vendor_client.h"
#include "data_collection/vendor_formats.h"
#include "db/sqlite.h"
#include "search/keyword_entry.h"

namespace tamolu {
struct App;
}

namespace tamolu::data_collection {

struct SyncPassReport {
  int64_t imported = 0;  // keywords inserted from the vendor's list
  int64_t sent = 0;      // keywords in the submission
  int64_t marked = 0;    // keywords marked submitted
  bool rebuilt = false;  // the matcher was reloaded
};

// True for the vendor's productive / unproductive / neither verdict:
// productive when its votes beat both others, else unproductive when they
// beat neutral, else null.
std::optional<bool> vendor_productivity(const KeywordStats& stats);

// Imports the entries of `list` that have at least 3 votes of one kind and
// whose text is not a key of `known`, with their categories (created when
// missing). A keyword whose insert fails (its exact text exists) is skipped;
// a failed category creation or link is an error. Answers the count
// imported. The caller holds the connection lock.
Result<int64_t> import_vendor_keywords(db::Connection& conn, const VendorKeywordList& list,
                                       const matcher::KeywordMap& known);

struct UnsubmittedKeyword {
  int64_t id = 0;
  SubmittedKeyword keyword;
};

// The unsubmitted keywords with ids above `after_id`, in id order, at most
// `limit` of them (-1: all), each with its category names.
Result<std::vector<UnsubmittedKeyword>> read_unsubmitted_keywords(db::Connection& conn, int64_t after_id = 0,
                                                                 int64_t limit = -1);

// How much of a pass is done per hold of the connection lock.
struct SyncLimits {
  // Vendor entries imported, or keywords read or marked, per hold: a batch
  // is a few milliseconds of work, so a list of any length never keeps the
  // tracker or a command waiting for long.
  size_t batch = 500;
  // Runs between two holds, with no lock held (tests watch the pass here).
  std::function<void()> between_batches;
};

// Download, import, submit, mark, rebuild. The connection is locked for one
// batch of the import, of the read of unsubmitted keywords or of the marks
// at a time (see SyncLimits); never while a request is in flight. A
// submission that fails or is refused marks nothing and is an error (the
// keywords go again next pass); keywords imported before it still reach
// the matcher.
Result<SyncPassReport> sync_pass(App& app, const VendorClient& client, const SyncLimits& limits = {});

}  // namespace tamolu::data_collection
