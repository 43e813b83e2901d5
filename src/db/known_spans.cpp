#include "db/known_spans.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace tamolu::db {

namespace {

// Past this many reported ids, one walk of the table's ids is cheaper than
// a lookup each.
constexpr size_t kReportedAtMost = 4096;

bool is_spans_table(const char* db, const char* table) {
  return db && table && sqlite3_stricmp(db, "main") == 0 && sqlite3_stricmp(table, "triggers") == 0;
}

Result<int64_t> count_of(Statement& s) {
  TRY_ASSIGN(StepResult step, s.step());
  if (step == StepResult::kDone) return make_error(kNoRows);
  return s.get_int64(0);
}

Result<int64_t> one_integer(Connection& conn, std::string_view sql) {
  return query_row(conn, sql, [](Statement& s) { return s.get_int64(0); });
}

}  // namespace

void KnownSpans::on_update(void* self, int, const char* db, const char* table, sqlite3_int64 id) {
  if (!is_spans_table(db, table)) return;
  auto& known = *static_cast<KnownSpans*>(self);
  if (known.overflow_) return;
  if (known.reported_.size() >= kReportedAtMost) {
    known.overflow_ = true;
    known.reported_.clear();
    return;
  }
  known.reported_.push_back(id);
}

int KnownSpans::on_authorize(void* self, int action, const char* what, const char*,
                             const char* db, const char*) {
  if ((action == SQLITE_DELETE || action == SQLITE_UPDATE) && is_spans_table(db, what))
    static_cast<KnownSpans*>(self)->verify_ = true;
  return SQLITE_OK;
}

Result<const IdBits*> KnownSpans::current(Connection& conn) {
  if (conn.in_transaction()) return nullptr;
  if (sqlite3_update_hook(conn.raw(), &on_update, this) != this) {
    // A connection we have not seen: nothing it did was reported. Setting an
    // authorizer expires the connection's prepared statements, which SQLite
    // prepares again when they next start, so it is set only here.
    sqlite3_set_authorizer(conn.raw(), &on_authorize, this);
    built_ = false;
  }
  if (built_) {
    TRY_ASSIGN(int64_t data_version, conn.pragma_int("data_version"));
    TRY_ASSIGN(int64_t schema_version, conn.pragma_int("schema_version"));
    built_ = data_version == data_version_ && schema_version == schema_version_;
  }
  if (built_ && usable_) {
    TRY_ASSIGN(built_, settle(conn));
  }
  if (!built_ || !usable_) TRY(rebuild(conn));
  if (!usable_) return nullptr;
  return &present_;
}

Status KnownSpans::rebuild(Connection& conn) {
  built_ = usable_ = false;
  end_order_ = EndOrder::kUnknown;
  reported_.clear();
  overflow_ = verify_ = false;
  TRY_ASSIGN(data_version_, conn.pragma_int("data_version"));
  TRY_ASSIGN(schema_version_, conn.pragma_int("schema_version"));
  // With another unique index on the table, a REPLACE could delete a span
  // of another id unreported: then every use counts the spans.
  TRY_ASSIGN(int64_t unique_indexes,
             one_integer(conn, "SELECT COUNT(*) FROM pragma_index_list('triggers') WHERE \"unique\";"));
  always_verify_ = unique_indexes > 0;
  present_ = IdBits();
  // Separate subqueries: MIN and MAX together in one would scan the table.
  TRY_ASSIGN(Statement bounds, conn.prepare("SELECT (SELECT MIN(id) FROM triggers), "
                                            "(SELECT MAX(id) FROM triggers);"));
  TRY_ASSIGN(StepResult step, bounds.step());
  built_ = true;
  if (step == StepResult::kRow && !bounds.is_null(0)) {
    TRY_ASSIGN(present_.low, bounds.get_int64(0));
    TRY_ASSIGN(int64_t max, bounds.get_int64(1));
    if (!fits(max)) return {};
    present_.words.assign(word_of(max) + 1, 0);
    TRY_ASSIGN(bool all_fit, read_ids(conn, max));
    if (!all_fit) return {};
  }
  usable_ = true;
  return {};
}

// The ids from present_.low to `max`, a chunk of ids at a time from the top:
// a chunk whose ids are all taken is told by counting its rows (about 30 ns
// a row, where handing each id out costs 55), the others are walked. Once
// many chunks have gaps, the rest is walked in one go. False when a span
// lies outside the bitmap (written by another program after the bounds were
// read; its commit changed the data version, so the next use reads again).
Result<bool> KnownSpans::read_ids(Connection& conn, int64_t max) {
  constexpr int64_t kChunk = 4096;
  TRY_ASSIGN(Statement count,
             conn.prepare("SELECT COUNT(*) FROM triggers WHERE id BETWEEN ?1 AND ?2;"));
  TRY_ASSIGN(Statement walk, conn.prepare("SELECT id FROM triggers WHERE id BETWEEN ?1 AND ?2;"));
  bool all_fit = true;
  auto walk_range = [&](int64_t first, int64_t last) -> Status {
    TRY(walk.reset());
    TRY(walk.bind_all(first, last));
    for (;;) {
      TRY_ASSIGN(StepResult step, walk.step());
      if (step == StepResult::kDone) return {};
      const int64_t id = sqlite3_column_int64(walk.raw(), 0);
      if (fits(id)) present_.set(id, true);
      else all_fit = false;
    }
  };
  int64_t chunks = 0, gapped = 0;
  for (int64_t last = max;;) {
    const int64_t first = last - present_.low < kChunk ? present_.low : last - (kChunk - 1);
    if (chunks >= 8 && gapped * 4 > chunks) {
      TRY(walk_range(present_.low, last));
      break;
    }
    TRY(count.reset());
    TRY(count.bind_all(first, last));
    TRY_ASSIGN(int64_t rows, count_of(count));
    ++chunks;
    if (rows == last - first + 1) {
      for (int64_t id = first; id <= last; ++id) present_.set(id, true);
    } else if (rows > 0) {
      ++gapped;
      TRY(walk_range(first, last));
    }
    if (first == present_.low) break;
    last = first - 1;
  }
  return all_fit;
}

Result<bool> KnownSpans::settle(Connection& conn) {
  if (overflow_) return false;
  if (!reported_.empty()) {
    std::sort(reported_.begin(), reported_.end());
    reported_.erase(std::unique(reported_.begin(), reported_.end()), reported_.end());
    TRY_ASSIGN(Statement find, conn.prepare("SELECT 1 FROM triggers WHERE id = ?1;"));
    for (int64_t id : reported_) {
      TRY(find.reset());
      TRY(find.bind(1, id));
      TRY_ASSIGN(StepResult found, find.step());
      const bool present = found == StepResult::kRow;
      if (fits(id)) present_.set(id, present);
      else if (present) return false;  // below the bitmap, or too far above it
    }
    if (end_order_ == EndOrder::kFollowsIds) {
      TRY_ASSIGN(Statement end_of, conn.prepare("SELECT date_to FROM triggers WHERE id = ?1;"));
      for (int64_t id : reported_) {
        if (!present_.has(id)) continue;
        TRY_ASSIGN(bool kept, keeps_end_order(end_of, id));
        if (!kept) {
          end_order_ = EndOrder::kOther;
          break;
        }
      }
    }
    reported_.clear();
  }
  if (verify_ || always_verify_) {
    // Every span written is reported, so spans removed unreported leave the
    // record with more members than the table has rows.
    TRY_ASSIGN(int64_t rows, one_integer(conn, "SELECT COUNT(*) FROM triggers;"));
    if (rows != present_.members) return false;
    verify_ = false;
  }
  return true;
}

// Whether span `id`'s end lies between those of the spans before and after
// it by id. Only texts are compared (bytes, then length, as SQLite's BINARY
// collation does); another type answers false.
Result<bool> KnownSpans::keeps_end_order(Statement& end_of, int64_t id) {
  auto end = [&](int64_t of, std::string& text) -> Result<bool> {
    TRY(end_of.reset());
    TRY(end_of.bind(1, of));
    TRY_ASSIGN(StepResult step, end_of.step());
    if (step == StepResult::kDone || end_of.column_type(0) != SQLITE_TEXT) return false;
    text.assign(reinterpret_cast<const char*>(sqlite3_column_text(end_of.raw(), 0)),
                static_cast<size_t>(sqlite3_column_bytes(end_of.raw(), 0)));
    return true;
  };
  std::string mine, theirs;
  TRY_ASSIGN(bool text, end(id, mine));
  if (!text) return false;
  int64_t other = 0;
  if (present_.member_before(id, other)) {
    TRY_ASSIGN(text, end(other, theirs));
    if (!text || theirs > mine) return false;
  }
  if (present_.member_after(id, other)) {
    TRY_ASSIGN(text, end(other, theirs));
    if (!text || theirs < mine) return false;
  }
  return true;
}

Result<bool> KnownSpans::ends_follow_ids(Connection& conn) {
  if (end_order_ == EndOrder::kUnknown) {
    // The order the pages use; with the end index (a support index) the
    // walk reads it, else SQLite sorts.
    TRY_ASSIGN(Statement walk, conn.prepare("SELECT id FROM triggers ORDER BY date_to, id;"));
    bool follows = true;
    int64_t previous = INT64_MIN;
    for (bool first = true; follows; first = false) {
      TRY_ASSIGN(StepResult step, walk.step());
      if (step == StepResult::kDone) break;
      const int64_t id = sqlite3_column_int64(walk.raw(), 0);
      follows = first || id > previous;
      previous = id;
    }
    end_order_ = follows ? EndOrder::kFollowsIds : EndOrder::kOther;
  }
  return end_order_ == EndOrder::kFollowsIds;
}

Status KnownSpans::prepare(Connection& conn) {
  TRY_ASSIGN(const IdBits* present, current(conn));
  if (present) TRY(ends_follow_ids(conn));
  return {};
}

}  // namespace tamolu::db
