#include "data_collection/settings.h"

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
  if (!s) return s.error();
  return enabled;
}

}  // namespace tamolu::data_collection
