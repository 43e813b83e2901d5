// The import's check of stored values (check_stored_types, import_checks.h):
// the rule each column's values follow as the program reads them, and one
// statement per table that finds the first row breaking a rule. Runs on the
// staged copy's own connection, which the import's thread owns; it
// registers two functions on it for as long as it lives.
#include "db/import_checks.h"

#include <cctype>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "db/schema_shape.h"
#include "db/schema_text.h"
#include "db/time_format.h"

namespace tamolu::db {

namespace {

enum class Kind { kInteger, kText, kInstant, kDay };

struct ColumnRule {
  Kind kind;
  bool nullable;
};

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// What the program reads from a column. Columns declared without a type
// (or not by the migrations) are named one by one; a column with no rule
// refuses the file, so a new migration cannot slip past this check.
std::optional<ColumnRule> rule_for(const std::string& table, const std::string& column,
                                   const std::string& declared, bool nullable) {
  struct Named {
    const char* table;
    const char* column;
    ColumnRule rule;
  };
  static const Named kNamed[] = {
      // Declared without a type; read as the span's id.
      {"focused_triggers", "trigger_id", {Kind::kInteger, false}},
      {"sqlite_sequence", "name", {Kind::kText, false}},
      {"sqlite_sequence", "seq", {Kind::kInteger, false}},
      // May be NULL by its declaration, but the crash-log export reads every
      // record's time.
      {"panics", "timestamp", {Kind::kInstant, false}},
  };
  for (const Named& n : kNamed)
    if (table == n.table && column == n.column) return n.rule;
  const std::string type = upper(declared);
  if (type == "INTEGER" || type == "BOOLEAN") return ColumnRule{Kind::kInteger, nullable};
  if (type == "TEXT") return ColumnRule{Kind::kText, nullable};
  if (type == "DATETIME") return ColumnRule{Kind::kInstant, nullable};
  if (type == "DATE") return ColumnRule{Kind::kDay, nullable};
  return std::nullopt;
}

constexpr const char* kIsInstantFunction = "tamolu_import_is_instant";
constexpr const char* kIsDayFunction = "tamolu_import_is_day";

void is_instant(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  int size = sqlite3_value_bytes(argv[0]);
  bool ok = bytes && parse_stored_instant(std::string_view(bytes, static_cast<size_t>(size))).ok();
  sqlite3_result_int(ctx, ok ? 1 : 0);
}

// "%F" with a month and a day of the month that exist.
void is_day(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  int size = sqlite3_value_bytes(argv[0]);
  bool ok = false;
  if (bytes && size == 10) {
    std::string_view d(bytes, 10);
    auto digits = [&](size_t from, size_t n) {
      for (size_t i = from; i < from + n; ++i)
        if (d[i] < '0' || d[i] > '9') return false;
      return true;
    };
    if (digits(0, 4) && d[4] == '-' && digits(5, 2) && d[7] == '-' && digits(8, 2)) {
      int y = std::stoi(std::string(d.substr(0, 4)));
      unsigned m = static_cast<unsigned>(std::stoi(std::string(d.substr(5, 2))));
      unsigned day = static_cast<unsigned>(std::stoi(std::string(d.substr(8, 2))));
      ok = std::chrono::year_month_day(std::chrono::year(y), std::chrono::month(m),
                                       std::chrono::day(day))
               .ok();
    }
  }
  sqlite3_result_int(ctx, ok ? 1 : 0);
}

// The functions the type check calls, on `conn` for as long as it lives:
// only from the check's own statements (never from the file's schema).
Status register_value_functions(Connection& conn) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
  if (sqlite3_create_function_v2(conn.raw(), kIsInstantFunction, 1, flags, nullptr, is_instant,
                                 nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_create_function_v2(conn.raw(), kIsDayFunction, 1, flags, nullptr, is_day, nullptr,
                                 nullptr, nullptr) != SQLITE_OK)
    return make_error(conn.last_error());
  return {};
}

// SQL that is true when the column's value fits its rule.
std::string fits_sql(const std::string& column, const ColumnRule& rule) {
  const std::string q = quoted_name(column);
  std::string test;
  switch (rule.kind) {
    case Kind::kInteger: test = "typeof(" + q + ") = 'integer'"; break;
    case Kind::kText: test = "typeof(" + q + ") = 'text'"; break;
    case Kind::kInstant:
      test = "(typeof(" + q + ") = 'text' AND " + kIsInstantFunction + "(" + q + "))";
      break;
    case Kind::kDay:
      test = "(typeof(" + q + ") = 'text' AND " + kIsDayFunction + "(" + q + "))";
      break;
  }
  if (rule.nullable) test = "(" + test + " OR " + q + " IS NULL)";
  return test;
}

const char* kind_words(Kind kind) {
  switch (kind) {
    case Kind::kInteger: return "an integer";
    case Kind::kText: return "text";
    case Kind::kInstant: return "a date and time";
    case Kind::kDay: return "a date";
  }
  return "";
}

std::string stored_words(const std::string& type) {
  if (type == "integer") return "an integer";
  if (type == "real") return "a real number";
  if (type == "text") return "text";
  if (type == "blob") return "binary data (a blob)";
  return "no value (NULL)";
}

struct Column {
  std::string name;
  ColumnRule rule;
};

// The columns of `table` in `reference` with their rules.
Result<std::vector<Column>> columns_with_rules(Connection& reference, const std::string& table) {
  std::vector<Column> columns;
  TRY(query_each(reference, "SELECT name, type, \"notnull\", pk FROM pragma_table_xinfo(?1)",
                 [&](Statement& s) -> Status {
                   TRY_ASSIGN(std::string name, s.get_text(0));
                   TRY_ASSIGN(std::string type, s.get_text(1));
                   TRY_ASSIGN(int64_t not_null, s.get_int64(2));
                   TRY_ASSIGN(int64_t pk, s.get_int64(3));
                   auto rule = rule_for(table, name, type, not_null == 0 && pk == 0);
                   if (!rule)
                     return make_error("The chosen database was not imported: Tamolu has no "
                                       "rule for the values of " + table + "." + name);
                   columns.push_back({std::move(name), *rule});
                   return {};
                 },
                 table));
  return columns;
}

Status check_table_types(Connection& conn, const std::string& table,
                         const std::vector<Column>& columns) {
  if (columns.empty()) return {};
  std::string fits, all;
  for (const Column& c : columns) {
    fits += ", " + fits_sql(c.name, c.rule);
    all += (all.empty() ? "" : " AND ") + fits_sql(c.name, c.rule);
  }
  std::string types;
  for (const Column& c : columns) types += ", typeof(" + quoted_name(c.name) + ")";
  const std::string sql = "SELECT rowid" + fits + types + " FROM main." + quoted_name(table) +
                          " WHERE NOT (" + all + ") LIMIT 1";
  std::string found;
  TRY(query_each(conn, sql, [&](Statement& s) -> Status {
    TRY_ASSIGN(int64_t row, s.get_int64(0));
    const int n = static_cast<int>(columns.size());
    for (int i = 0; i < n; ++i) {
      TRY_ASSIGN(int64_t ok, s.get_int64(1 + i));
      if (ok) continue;
      const Column& c = columns[static_cast<size_t>(i)];
      TRY_ASSIGN(std::string type, s.get_text(1 + n + i));
      std::string held = stored_words(type);
      if (type == "text" && (c.rule.kind == Kind::kInstant || c.rule.kind == Kind::kDay))
        held = std::string("text that is not ") + kind_words(c.rule.kind) + " Tamolu can read";
      else
        held += std::string(" where Tamolu keeps ") + kind_words(c.rule.kind);
      found = "The chosen database was not imported: in the table " + table + ", the column " +
              c.name + " of row " + std::to_string(row) + " holds " + held;
      break;
    }
    return {};
  }));
  if (found.empty()) return {};
  return make_error(found);
}

}  // namespace

Status check_stored_types(Connection& conn, Connection& reference) {
  std::vector<std::string> tables;
  TRY(query_each(reference,
                 "SELECT name FROM main.sqlite_schema WHERE type = 'table' ORDER BY name",
                 [&](Statement& s) -> Status {
                   TRY_ASSIGN(std::string name, s.get_text(0));
                   if (!is_statistics(name)) tables.push_back(std::move(name));
                   return {};
                 }));
  TRY(register_value_functions(conn));
  for (const std::string& table : tables) {
    TRY_ASSIGN(std::vector<Column> columns, columns_with_rules(reference, table));
    TRY(check_table_types(conn, table, columns));
  }
  return {};
}

}  // namespace tamolu::db
