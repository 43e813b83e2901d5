// The import's checks (import_checks.h): the order they run in, the fresh
// schema the staged copy is compared with, and the checks of single facts
// (integrity, encoding, our tables, no triggers or views, keyword texts,
// references). The schema comparison is in import_schema_check.cpp, the
// stored values' check in import_type_check.cpp. Everything here runs on
// connections the import's thread owns (the staged copy, a fresh in-memory
// database), never on the shared one, so no lock is taken.
#include "db/import_checks.h"

#include <set>
#include <string>
#include <vector>

#include "base/keyword_text.h"
#include "db/database.h"
#include "db/migrations.h"
#include "db/schema_shape.h"

namespace tamolu::db {

namespace {

// The tables of the first migration.
constexpr const char* kOwnTables[] = {
    "categories",       "keywords",              "category_keywords",      "triggers",
    "trigger_keywords", "daily_keyword_reports", "daily_category_reports",
};

// The fresh schema the staged copy is compared with.
struct FreshSchema {
  Connection conn;
  std::map<std::string, std::string> history_indexes;  // after the migrations alone
  std::map<std::string, std::string> support_indexes;  // added by ensure_support_indexes
};

Status migrate(Connection& conn, const std::vector<Migration>& list) {
  TRY(conn.set_pragma_text("foreign_keys", "OFF"));
  return run_migrations(conn, list);
}

Result<FreshSchema> fresh_schema(const std::vector<Migration>& list) {
  FreshSchema fresh;
  TRY_ASSIGN(fresh.conn, Connection::open(":memory:"));
  TRY(migrate(fresh.conn, list));
  TRY_ASSIGN(fresh.history_indexes, index_texts(fresh.conn));
  TRY(ensure_support_indexes(fresh.conn));
  TRY_ASSIGN(auto all, index_texts(fresh.conn));
  for (auto& [name, sql] : all)
    if (!fresh.history_indexes.count(name)) fresh.support_indexes.emplace(name, sql);
  return fresh;
}

}  // namespace

Status check_and_migrate_staged(Connection& staged) {
  TRY(check_integrity(staged));
  TRY(check_text_encoding(staged));
  TRY(check_own_tables(staged));
  TRY(check_no_own_objects(staged));
  // A copy of a WAL file says WAL in its header; the staging file is changed
  // in place later (VACUUM to another page size), which WAL mode forbids.
  TRY(staged.set_pragma_text("journal_mode", "DELETE"));
  TRY_ASSIGN(std::vector<Migration> list, build_migration_list(embedded_migrations()));
  TRY(migrate(staged, list));
  TRY_ASSIGN(FreshSchema fresh, fresh_schema(list));
  TRY(drop_other_indexes(staged, fresh.history_indexes, fresh.support_indexes));
  TRY(clear_statistics(staged));
  // The supporting indexes that are left are ours, and the missing ones are
  // made at the end: the comparison leaves them all aside.
  std::set<std::string> support;
  for (const auto& entry : fresh.support_indexes) support.insert(entry.first);
  TRY(check_same_schema(staged, fresh.conn, support));
  TRY(check_stored_types(staged, fresh.conn));
  TRY(check_keyword_texts(staged));
  TRY(check_foreign_keys(staged));
  // Last, once nothing can refuse the file: the indexes cost the most.
  return ensure_support_indexes(staged);
}

Status check_integrity(Connection& conn) {
  // One message is enough to refuse the file; a badly damaged file can make
  // the check itself fail, which refuses it just the same.
  auto first = query_row(conn, "PRAGMA main.integrity_check(1)",
                         [](Statement& s) { return s.get_text(0); });
  std::string detail = first ? *first : first.error_text();
  if (first && detail == "ok") return {};
  return make_error("The chosen database is damaged and was not imported (" + detail + ")");
}

Status check_text_encoding(Connection& conn) {
  auto encoding = query_row(conn, "PRAGMA main.encoding", [](Statement& s) { return s.get_text(0); });
  if (encoding && *encoding == "UTF-8") return {};
  std::string what = encoding ? "as " + *encoding : "in a form SQLite cannot tell (" +
                                                        encoding.error_text() + ")";
  return make_error("The chosen database stores its text " + what +
                    ", not as UTF-8 like Tamolu's, and was not imported");
}

Status check_own_tables(Connection& conn) {
  for (const char* table : kOwnTables) {
    TRY_ASSIGN(int64_t found,
               query_row(
                   conn, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?1",
                   [](Statement& s) { return s.get_int64(0); }, std::string(table)));
    if (found == 0) return make_error(kNotTamoluDatabase);
  }
  return {};
}

Status check_no_own_objects(Connection& conn) {
  std::string found;
  TRY(query_each(conn,
                 "SELECT type, name FROM sqlite_schema WHERE type IN ('trigger', 'view') "
                 "ORDER BY type, name LIMIT 1",
                 [&](Statement& s) -> Status {
                   TRY_ASSIGN(std::string type, s.get_text(0));
                   TRY_ASSIGN(std::string name, s.get_text(1));
                   found = type + " \"" + name + "\"";
                   return {};
                 }));
  if (found.empty()) return {};
  return make_error("The chosen database carries a " + found +
                    " of its own, which could change the data, and was not imported");
}

Status check_keyword_texts(Connection& conn) {
  std::string found;
  TRY(query_each(conn, "SELECT id, keyword FROM main.keywords ORDER BY id",
                 [&](Statement& s) -> Status {
                   if (!found.empty()) return {};
                   TRY_ASSIGN(int64_t id, s.get_int64(0));
                   const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s.raw(), 1));
                   std::string_view text(bytes ? bytes : "",
                                         static_cast<size_t>(sqlite3_column_bytes(s.raw(), 1)));
                   if (auto ok = check_keyword_text(text); !ok)
                     found = "The chosen database was not imported: the keyword of row " +
                             std::to_string(id) + " in the table keywords is refused (" +
                             ok.error_text() + ")";
                   return {};
                 }));
  if (found.empty()) return {};
  return make_error(found);
}

Status check_foreign_keys(Connection& conn) {
  std::string table, parent;
  TRY(query_each(conn, "SELECT \"table\", parent FROM pragma_foreign_key_check LIMIT 1",
                 [&](Statement& s) -> Status {
                   TRY_ASSIGN(table, s.get_text(0));
                   TRY_ASSIGN(parent, s.get_text(1));
                   return {};
                 }));
  if (table.empty()) return {};
  return make_error("The chosen database has rows in " + table + " that refer to missing " +
                    parent + " and was not imported");
}

}  // namespace tamolu::db