#include "db/database.h"

namespace tamolu::db {

// Each index gives the same rows as before, only faster; none is part of the
// schema history, so an exported file still opens in any build.
static const char* const kSupportIndexes[] = {
    // Cascading deletes from triggers look up trigger_keywords by trigger;
    // without this the table is scanned once per deleted trigger.
    "CREATE INDEX IF NOT EXISTS trigger_keywords_by_trigger ON trigger_keywords(trigger_id)",
};

Status ensure_support_indexes(Connection& conn) {
  for (const char* sql : kSupportIndexes) TRY(conn.exec_batch(sql));
  return {};
}

}  // namespace tamolu::db
