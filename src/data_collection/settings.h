#pragma once

#include "base/result.h"

namespace tamolu {
struct App;
}

namespace tamolu::data_collection {

inline constexpr const char* kDataCollectionKey = "is_data_collection_enabled";

// The data-collection switch from ".settings": its boolean value, false for
// any other value, and false (inserted in memory, not saved) when absent.
// A file that cannot be read, or a name that cannot be used where it
// stands, gives false with a line on standard error (an
// unreadable store is no error of the start).
Result<bool> load_settings(App& app);

}  // namespace tamolu::data_collection
