#include "db/import_checks.h"

#include <map>
#include <string>
#include <vector>

namespace tamolu::db {

namespace {

// The text of every column of every row, one line per row.
Result<std::string> rows_text(Connection& conn, const std::string& sql) {
  std::string out;
  TRY(query_each(conn, sql, [&](Statement& s) -> Status {
    for (int i = 0; i < s.column_count(); ++i) {
      if (i) out += '|';
      const unsigned char* t = sqlite3_column_text(s.raw(), i);
      out += t ? reinterpret_cast<const char*>(t) : "NULL";
    }
    out += '\n';
    return {};
  }));
  return out;
}

std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Planner statistics (ANALYZE) hold none of the data and may or may not be
// present in a file of ours.
bool is_statistics(const std::string& name) { return name.rfind("sqlite_stat", 0) == 0; }

// One description per schema object, keyed "type name": everything SQLite
// reports about a table's shape (columns with type, NOT NULL, default and
// key position; rowid and strictness; foreign keys with their actions; its
// indexes with their columns, collations, uniqueness and defining text).
// Indexes are part of their table's description, so a difference is told
// by the table's name.
Result<std::map<std::string, std::string>> describe(Connection& conn) {
  std::vector<std::pair<std::string, std::string>> objects;
  TRY(query_each(conn, "SELECT type, name FROM sqlite_schema WHERE type <> 'index'",
                 [&](Statement& s) -> Status {
                   TRY_ASSIGN(std::string type, s.get_text(0));
                   TRY_ASSIGN(std::string name, s.get_text(1));
                   objects.emplace_back(std::move(type), std::move(name));
                   return {};
                 }));
  std::map<std::string, std::string> out;
  for (const auto& [type, name] : objects) {
    if (is_statistics(name)) continue;
    std::string& text = out[type + " " + name];
    if (type != "table") continue;
    const std::string q = quoted(name);
    TRY_ASSIGN(std::string list,
               rows_text(conn, "SELECT type, ncol, wr, strict FROM pragma_table_list WHERE "
                               "schema = 'main' AND name = " + q));
    TRY_ASSIGN(std::string columns, rows_text(conn, "PRAGMA main.table_xinfo(" + q + ")"));
    TRY_ASSIGN(std::string keys, rows_text(conn, "PRAGMA main.foreign_key_list(" + q + ")"));
    text = list + columns + keys;
    std::vector<std::string> indexes;
    TRY(query_each(conn, "SELECT name FROM pragma_index_list(" + q + ") ORDER BY name",
                   [&](Statement& s) -> Status {
                     TRY_ASSIGN(std::string index, s.get_text(0));
                     indexes.push_back(std::move(index));
                     return {};
                   }));
    for (const std::string& index : indexes) {
      const std::string qi = quoted(index);
      TRY_ASSIGN(std::string shape,
                 rows_text(conn, "SELECT name, \"unique\", origin, partial FROM pragma_index_list(" +
                                     q + ") WHERE name = " + qi));
      TRY_ASSIGN(std::string index_columns, rows_text(conn, "PRAGMA main.index_xinfo(" + qi + ")"));
      // Automatic indexes have no defining text.
      TRY_ASSIGN(std::string sql, rows_text(conn, "SELECT sql FROM sqlite_schema WHERE "
                                                  "type = 'index' AND name = " + qi));
      text += shape + index_columns + sql;
    }
  }
  return out;
}

std::string object_words(const std::string& key) {
  auto space = key.find(' ');
  return "the " + key.substr(0, space) + " " + key.substr(space + 1);
}

// The tables of the first migration.
constexpr const char* kOwnTables[] = {
    "categories",       "keywords",              "category_keywords",      "triggers",
    "trigger_keywords", "daily_keyword_reports", "daily_category_reports",
};

Error not_ours(const std::string& key, const char* what) {
  return make_error(std::string(kNotTamoluDatabase) + ": " + object_words(key) + what);
}

}  // namespace

Status check_integrity(Connection& conn) {
  // One message is enough to refuse the file; a badly damaged file can make
  // the check itself fail, which refuses it just the same.
  auto first = query_row(conn, "PRAGMA main.integrity_check(1)",
                         [](Statement& s) { return s.get_text(0); });
  std::string detail = first ? *first : first.error_text();
  if (first && detail == "ok") return {};
  return make_error("The chosen database is damaged and was not imported (" + detail + ")");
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

Status check_same_schema(Connection& conn, Connection& reference) {
  TRY_ASSIGN(auto ours, describe(reference));
  TRY_ASSIGN(auto theirs, describe(conn));
  for (const auto& [key, text] : ours) {
    auto it = theirs.find(key);
    if (it == theirs.end()) return not_ours(key, " is missing");
    if (it->second != text) return not_ours(key, " differs");
  }
  for (const auto& entry : theirs)
    if (!ours.count(entry.first))
      return not_ours(entry.first, " is not one of Tamolu's");
  return {};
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
