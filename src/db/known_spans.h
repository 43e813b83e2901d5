// Which span ids exist (the rows of `triggers`), kept in memory for one
// connection so that a deep page need not walk the id index to tell them.
//
// The record is read whole once (one walk of the table's ids) and kept true
// from then on by what the connection reports: SQLite's update hook names
// each row of `triggers` inserted, updated or deleted. A reported id is only
// a hint ("this one may have changed"): it is looked up again at the next
// use, so writes that a statement or transaction rollback takes back, which
// nothing reports, still come out right. What the hook cannot see is caught
// at each use too:
// - rows removed without a report (a DELETE without WHERE emptying the table
//   in one step while foreign keys are off, an UPDATE that moves a row to
//   another id): any DELETE or UPDATE of `triggers` prepared on the
//   connection (the authorizer sees them) makes the next use compare the
//   table's row count and bounds with the record's;
// - a copy into the database by the backup API (import, restore): it bumps
//   the schema version;
// - another connection's commit: PRAGMA data_version;
// - another connection in our place (reopened): the hook is not ours there.
// Any of these rebuilds the record, as do more reported ids than are worth
// looking up one by one.
//
// Not thread-safe: every use, and every statement stepped on the connection
// (the hooks run inside them), must hold the connection's lock.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <vector>

#include "db/id_bits.h"
#include "db/sqlite.h"

namespace tamolu::db {

class KnownSpans {
 public:
  KnownSpans() = default;
  KnownSpans(const KnownSpans&) = delete;
  KnownSpans& operator=(const KnownSpans&) = delete;

  // The ids of the spans `conn` holds now, valid until the next statement on
  // it. Null inside a transaction (its writes may yet roll back unreported)
  // and while the ids lie too far apart for a bitmap.
  Result<const IdBits*> current(Connection& conn);

  // Whether the spans in end order (date_to, then id, as SQLite orders the
  // stored values) come in id order, so that a page in end order can be
  // placed by id. Told once by a walk of the end order, then kept true from
  // the same reports: a span written or changed keeps the order when its
  // end lies between those of the spans on either side by id (a removed
  // one cannot break it). Ask only right after current() gave a record.
  Result<bool> ends_follow_ids(Connection& conn);

  // Reads the record and tells the end order now, so that the first deep
  // page after the start does not pay for them (at a year of data about
  // 120 ms, with the connection held).
  Status prepare(Connection& conn);

 private:
  static void on_update(void* self, int op, const char* db, const char* table, sqlite3_int64 id);
  static int on_authorize(void* self, int action, const char* what, const char* column,
                          const char* db, const char* trigger);
  Status rebuild(Connection& conn);
  Result<bool> read_ids(Connection& conn, int64_t max);
  Result<bool> keeps_end_order(Statement& end_of, int64_t id);
  Result<bool> settle(Connection& conn);  // false when a rebuild is needed
  uint64_t word_of(int64_t id) const {
    return (static_cast<uint64_t>(id) - static_cast<uint64_t>(present_.low)) / 64;
  }
  bool fits(int64_t id) const { return id >= present_.low && word_of(id) < kWordsAtMost; }

  // A bitmap of at most 2 MB (about 16.7 million ids from the lowest).
  static constexpr uint64_t kWordsAtMost = uint64_t{1} << 18;

  IdBits present_;
  bool built_ = false;     // present_ was read on this connection
  bool usable_ = false;    // and fits a bitmap
  bool verify_ = false;    // something may have removed spans unreported
  bool always_verify_ = false;
  bool overflow_ = false;  // too many ids reported to look up
  enum class EndOrder { kUnknown, kFollowsIds, kOther };
  EndOrder end_order_ = EndOrder::kUnknown;
  std::vector<int64_t> reported_;
  int64_t data_version_ = 0, schema_version_ = 0;
};

}  // namespace tamolu::db
