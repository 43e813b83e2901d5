#include "data_collection/settings.h"

#include <cstdio>

#include "app/app.h"

namespace tamolu::data_collection {

Result<bool> load_settings(App& app) {
  bool enabled = false;
  auto s = app.stores.with_store(kSettingsStoreName, [&](SettingsStore& store) -> Status {
    if (const auto* v = store.get(kDataCollectionKey)) {
      enabled = v->is_boolean() && v->get<bool>();
    } else {
      store.set(kDataCollectionKey, false);
    }
    return {};
  });
  if (!s) {
    // The store's name is refused where the file stands (a folder in its
    // place, a link that leads out of the data folder): like an unreadable
    // file, that leaves the switch off rather than stopping the start.
    std::fprintf(stderr, "the settings file cannot be used (%s); the store starts empty\n",
                 s.error_text().c_str());
    return false;
  }
  return enabled;
}

}  // namespace tamolu::data_collection
