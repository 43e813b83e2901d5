// The schema's shape as comparable texts (schema_shape.h); reads only, on
// the caller's connection.
#include "db/schema_shape.h"

#include <optional>
#include <vector>

#include "db/schema_text.h"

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

struct SchemaObject {
  std::string type, name, sql;
};

Result<std::vector<SchemaObject>> objects_other_than_indexes(Connection& conn) {
  std::vector<SchemaObject> objects;
  TRY(query_each(conn, "SELECT type, name, sql FROM main.sqlite_schema WHERE type <> 'index'",
                 [&](Statement& s) -> Status {
                   SchemaObject o;
                   TRY_ASSIGN(o.type, s.get_text(0));
                   TRY_ASSIGN(o.name, s.get_text(1));
                   TRY_ASSIGN(std::optional<std::string> sql, s.get_opt_text(2));
                   o.sql = sql.value_or("");
                   objects.push_back(std::move(o));
                   return {};
                 }));
  return objects;
}

// A table's own shape and CREATE text, then each of its indexes not in
// `ignored`, by name.
Result<std::string> describe_table(Connection& conn, const SchemaObject& table,
                                   const std::set<std::string>& ignored) {
  const std::string q = quoted_name(table.name);
  TRY_ASSIGN(std::string list,
             rows_text(conn, "SELECT type, ncol, wr, strict FROM pragma_table_list WHERE "
                             "schema = 'main' AND name = " + q));
  TRY_ASSIGN(std::string columns, rows_text(conn, "PRAGMA main.table_xinfo(" + q + ")"));
  TRY_ASSIGN(std::string keys, rows_text(conn, "PRAGMA main.foreign_key_list(" + q + ")"));
  std::string text = list + columns + keys + normalized_sql(table.sql) + "\n";
  std::vector<std::string> indexes;
  TRY(query_each(conn, "SELECT name FROM pragma_index_list(" + q + ") ORDER BY name",
                 [&](Statement& s) -> Status {
                   TRY_ASSIGN(std::string index, s.get_text(0));
                   if (!ignored.count(index)) indexes.push_back(std::move(index));
                   return {};
                 }));
  for (const std::string& index : indexes) {
    const std::string qi = quoted_name(index);
    TRY_ASSIGN(std::string shape,
               rows_text(conn, "SELECT name, \"unique\", origin, partial FROM pragma_index_list(" +
                                   q + ") WHERE name = " + qi));
    TRY_ASSIGN(std::string index_columns, rows_text(conn, "PRAGMA main.index_xinfo(" + qi + ")"));
    // Automatic indexes have no defining text.
    TRY_ASSIGN(std::string sql, rows_text(conn, "SELECT sql FROM sqlite_schema WHERE "
                                                "type = 'index' AND name = " + qi));
    text += shape + index_columns + normalized_sql(sql);
  }
  return text;
}

}  // namespace

bool is_statistics(const std::string& name) { return name.rfind("sqlite_stat", 0) == 0; }

Result<std::map<std::string, std::string>> index_texts(Connection& conn) {
  std::map<std::string, std::string> out;
  TRY(query_each(conn, "SELECT name, sql FROM main.sqlite_schema WHERE type = 'index'",
                 [&](Statement& s) -> Status {
                   TRY_ASSIGN(std::string name, s.get_text(0));
                   TRY_ASSIGN(std::optional<std::string> sql, s.get_opt_text(1));
                   out.emplace(std::move(name), sql.value_or(""));
                   return {};
                 }));
  return out;
}

Result<std::map<std::string, std::string>> describe_schema(Connection& conn,
                                                           const std::set<std::string>& ignored) {
  TRY_ASSIGN(std::vector<SchemaObject> objects, objects_other_than_indexes(conn));
  std::map<std::string, std::string> out;
  for (const SchemaObject& object : objects) {
    if (is_statistics(object.name)) continue;
    std::string& text = out[object.type + " " + object.name];
    if (object.type != "table") continue;
    TRY_ASSIGN(text, describe_table(conn, object, ignored));
  }
  return out;
}

}  // namespace tamolu::db
