// One snapshot per answer (select_snapshot.h); the caller holds the
// connection lock.
#include "commands/select_snapshot.h"

#include <utility>

namespace tamolu::commands::select_support {

Result<ReadSnapshot> ReadSnapshot::begin(db::Connection& conn) {
  ReadSnapshot snapshot;
  if (!conn.in_transaction()) {
    TRY_ASSIGN(db::Transaction tx, db::Transaction::begin(conn, "BEGIN DEFERRED"));
    snapshot.tx_.emplace(std::move(tx));
  }
  return snapshot;
}

}  // namespace tamolu::commands::select_support
