// The re-match's reads (rematch_read.h); the caller holds the connection
// lock and the re-match's transaction.
#include "matcher/rematch_read.h"

#include <algorithm>

namespace tamolu::matcher::rematch {

Result<std::vector<int64_t>> read_ids(db::Connection& conn, std::string_view sql) {
  std::vector<int64_t> ids;
  TRY(db::query_each(conn, sql, [&](db::Statement& row) -> Status {
    TRY_ASSIGN(int64_t id, row.get_int64(0));
    ids.push_back(id);
    return {};
  }));
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

Result<std::vector<Link>> read_links(db::Connection& conn) {
  std::vector<Link> links;
  TRY(db::query_each(conn, "SELECT trigger_id, keyword_id FROM trigger_keywords;",
                     [&](db::Statement& row) -> Status {
                       TRY_ASSIGN(int64_t trigger, row.get_int64(0));
                       TRY_ASSIGN(int64_t keyword, row.get_int64(1));
                       links.emplace_back(trigger, keyword);
                       return {};
                     }));
  std::sort(links.begin(), links.end());
  return links;
}

namespace {

// Copies the current row of `scan` (id, url, title, executable name, bundle
// identifier, date_from, date_to) into `rows`; the dates must be texts, the
// other four may be NULL.
Status copy_trigger_row(const db::Statement& scan, RawRows& rows) {
  sqlite3_stmt* raw = scan.raw();
  RawRows::Row row;
  TRY_ASSIGN(row.id, scan.get_int64(0));
  for (int i = 0; i < RawRows::kTexts; ++i) {
    const int col = i + 1;
    const int type = sqlite3_column_type(raw, col);
    if (type == SQLITE_NULL && col <= 4) {
      row.size[i] = -1;
    } else if (type != SQLITE_TEXT) {
      return scan.get_text(col).error();
    } else {
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(raw, col));
      const int size = sqlite3_column_bytes(raw, col);
      row.at[i] = rows.bytes.size();
      row.size[i] = size;
      rows.bytes.append(bytes ? bytes : "", static_cast<size_t>(size));
    }
  }
  rows.rows.push_back(row);
  return {};
}

}  // namespace

Status read_triggers(db::Connection& conn, ChunkQueue& queue, size_t chunk_rows) {
  TRY_ASSIGN(db::Statement scan,
             conn.prepare("SELECT t.id, t.url, t.title, t.executable_name, t.bundle_identifier, "
                          "t.date_from, t.date_to FROM triggers AS t ORDER BY t.id;"));
  RawRows rows;
  rows.rows.reserve(chunk_rows);
  Status status;
  for (;;) {
    Result<db::StepResult> r = scan.step();
    if (!r) {
      status = r.error();
      break;
    }
    if (*r == db::StepResult::kDone) break;
    status = copy_trigger_row(scan, rows);
    if (!status) break;
    if (rows.rows.size() == chunk_rows) {
      const size_t bytes = rows.bytes.size();
      if (!queue.push(std::move(rows))) return {};  // a worker failed; it says why
      rows = {};
      rows.rows.reserve(chunk_rows);
      rows.bytes.reserve(bytes);
    }
  }
  if (!rows.rows.empty()) queue.push(std::move(rows));
  return status;
}

}  // namespace tamolu::matcher::rematch
