// One snapshot for an answer that takes more than one statement. Begun and
// ended on the thread that holds the connection lock, while it holds it.
#pragma once

#include <optional>

#include "base/result.h"
#include "db/sqlite.h"

namespace tamolu::commands::select_support {

using db::Connection;
using db::Statement;
using db::StepResult;

// A deferred read transaction, begun where none is open (inside one, its
// statements already share a snapshot). Holding the connection's lock keeps
// this program's writes out; the transaction keeps out another program's
// commits, which would otherwise land between a count and its page. Ended
// (rolled back, as it wrote nothing) when it goes.
class ReadSnapshot {
 public:
  static Result<ReadSnapshot> begin(db::Connection& conn);

 private:
  std::optional<db::Transaction> tx_;
};

}  // namespace tamolu::commands::select_support
