// One pass of the data upload: when the user allows it, at most one
// successful upload a day of the titles of matched spans, each with a
// category name of its keyword.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "base/result.h"
#include "data_collection/vendor_client.h"
#include "data_collection/vendor_formats.h"
#include "db/sqlite.h"
#include "db/time_format.h"

namespace tamolu {
struct App;
}

namespace tamolu::data_collection {

inline constexpr int64_t kMinRowsToUpload = 100;
inline constexpr int64_t kSecondsBetweenUploads = 86'400;

struct UploadPassReport {
  enum class Outcome {
    kSwitchedOff,  // the switch is off: nothing read, nothing sent
    kTooRecent,    // the last successful upload is less than a day old
    kTooFewRows,   // fewer than 100 rows wait
    kUploaded,     // accepted (200) and recorded
    kRefused,      // any other status: nothing recorded
  };
  Outcome outcome = Outcome::kSwitchedOff;
  int64_t rows_sent = 0;
  long status = 0;
};

struct CollectedRows {
  std::vector<CollectedItem> items;
  int64_t last_trigger_id = -1;  // highest trigger id among `items`
};

// The rows of matched, titled triggers above `threshold`, in trigger order.
// Rows whose keyword has no category (or a link to a vanished one) carry no
// category name and are skipped.
Result<CollectedRows> read_collected_rows(db::Connection& conn, int64_t threshold);

// One pass at the instant `now`. The connection is locked for the reads and
// for the bookkeeping insert, never during the upload. A transport failure
// is an error; a refused upload is an outcome.
Result<UploadPassReport> upload_pass(App& app, const VendorClient& client, db::Instant now);

}  // namespace tamolu::data_collection
