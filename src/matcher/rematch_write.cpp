// The re-match's writes (rematch_write.h); the caller holds the connection
// lock and the re-match's transaction.
#include "matcher/rematch_write.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace tamolu::matcher::rematch {

namespace {

// Rows of one kind of change, flattened: `arity` values a row.
struct Changes {
  size_t arity = 1;
  std::vector<int64_t> values;
  size_t rows() const { return values.size() / arity; }
};

// Rows a statement writes at a time. One statement per row would start
// afresh on every execution, opening its cursors and seeking every b-tree
// from the root; one statement over many rows keeps its cursors for all of
// them, like an INSERT ... SELECT, which matters when every link changes
// (after the links were wiped, or a keyword that matched much was edited).
// The rows come in trigger order, so the table and the span-keyed index
// grow at their ends. Past a few hundred rows a statement nothing more is
// gained, and the bound values stay far below SQLite's limit.
constexpr size_t kRowsPerStatement = 500;

// Runs `head` + `row` × n (joined by commas) + `tail` over the changes,
// kRowsPerStatement rows at a time; the one shorter statement at the end
// is prepared for what is left.
Status write_changes(db::Connection& conn, const Changes& changes, std::string_view head,
                     std::string_view row, std::string_view tail) {
  auto text = [&](size_t rows) {
    std::string sql(head);
    for (size_t i = 0; i < rows; ++i) {
      if (i) sql += ',';
      sql += row;
    }
    sql += tail;
    return sql;
  };
  const size_t total = changes.rows();
  db::Statement full;
  for (size_t done = 0; done < total;) {
    const size_t rows = std::min(kRowsPerStatement, total - done);
    db::Statement last;
    if (rows == kRowsPerStatement && !full.raw()) {
      TRY_ASSIGN(full, conn.prepare(text(rows)));
    } else if (rows < kRowsPerStatement) {
      TRY_ASSIGN(last, conn.prepare(text(rows)));
    }
    db::Statement& stmt = rows == kRowsPerStatement ? full : last;
    TRY(stmt.reset());
    const size_t values = rows * changes.arity;
    for (size_t v = 0; v < values; ++v)
      TRY(stmt.bind(static_cast<int>(v + 1), changes.values[done * changes.arity + v]));
    TRY(stmt.step());
    done += rows;
  }
  return {};
}

template <class... Args>
Status run(db::Statement& stmt, const Args&... args) {
  TRY(stmt.reset());
  TRY(stmt.bind_all(args...));
  TRY(stmt.step());
  return {};
}

}  // namespace

Status check_owners_exist(db::Connection& conn, const Totals& totals) {
  std::set<std::pair<bool, int64_t>> owners;
  for (const auto& entry : totals) owners.emplace(entry.first.keyword, entry.first.owner);
  TRY_ASSIGN(db::Statement keyword, conn.prepare("SELECT 1 FROM keywords WHERE id = ?1;"));
  TRY_ASSIGN(db::Statement category, conn.prepare("SELECT 1 FROM categories WHERE id = ?1;"));
  for (const auto& [is_keyword, id] : owners) {
    db::Statement& lookup = is_keyword ? keyword : category;
    TRY(lookup.reset());
    TRY(lookup.bind_all(id));
    TRY_ASSIGN(db::StepResult found, lookup.step());
    if (found != db::StepResult::kRow) return make_error("FOREIGN KEY constraint failed");
  }
  return {};
}

Status write_links_and_marks(db::Connection& conn, const std::deque<ChunkResult>& outcomes,
                             const std::vector<Link>& links, const std::vector<int64_t>& marks) {
  Changes unlink, unmark, mark, link{2, {}};
  size_t l = 0, m = 0;
  auto drop_links_before = [&](int64_t id) {
    while (l < links.size() && links[l].first < id) {
      const int64_t orphan = links[l].first;
      unlink.values.push_back(orphan);
      while (l < links.size() && links[l].first == orphan) ++l;
    }
  };
  for (const auto& chunk : outcomes) {
    for (const Outcome& o : chunk.outcomes) {
      drop_links_before(o.trigger_id);
      size_t own = l;
      while (own < links.size() && links[own].first == o.trigger_id) ++own;
      const bool has_links = own > l;
      const bool linked_as_matched =
          o.keyword_id && own - l == 1 && links[l].second == *o.keyword_id;
      l = own;
      while (m < marks.size() && marks[m] < o.trigger_id) ++m;
      const bool marked = m < marks.size() && marks[m] == o.trigger_id;
      if (!linked_as_matched && has_links) unlink.values.push_back(o.trigger_id);
      if (o.keyword_id) {
        if (!linked_as_matched) link.values.insert(link.values.end(), {o.trigger_id, *o.keyword_id});
        if (marked) unmark.values.push_back(o.trigger_id);
      } else if (!marked) {
        mark.values.push_back(o.trigger_id);
      }
    }
  }
  drop_links_before(INT64_MAX);
  TRY(write_changes(conn, unlink, "DELETE FROM trigger_keywords WHERE trigger_id IN (", "?", ");"));
  TRY(write_changes(conn, unmark, "DELETE FROM uncategorized_triggers WHERE trigger_id IN (", "?", ");"));
  TRY(write_changes(conn, link, "INSERT INTO trigger_keywords(trigger_id, keyword_id) VALUES ", "(?,?)", ";"));
  return write_changes(conn, mark, "INSERT INTO uncategorized_triggers(trigger_id) VALUES ", "(?)", ";");
}

Status write_totals(db::Connection& conn, const Totals& totals) {
  TRY(conn.exec_batch("DELETE FROM daily_keyword_reports; DELETE FROM daily_category_reports;"));
  TRY_ASSIGN(db::Statement keyword_total,
             conn.prepare("INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created) "
                          "VALUES (?1, ?2, ?3);"));
  TRY_ASSIGN(db::Statement category_total,
             conn.prepare("INSERT INTO daily_category_reports(category_id, seconds, date_created) "
                          "VALUES (?1, ?2, ?3);"));
  std::vector<std::pair<TotalKey, int64_t>> sorted(totals.begin(), totals.end());
  std::sort(sorted.begin(), sorted.end());
  for (const auto& [key, seconds] : sorted)
    TRY(run(key.keyword ? keyword_total : category_total, key.owner, seconds, key.day));
  return {};
}

}  // namespace tamolu::matcher::rematch
