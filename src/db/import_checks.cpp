#include "db/import_checks.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/keyword_text.h"
#include "db/database.h"
#include "db/migrations.h"
#include "db/time_format.h"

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

// Name and CREATE text (NULL for automatic indexes: empty) of every index.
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

// One description per schema object, keyed "type name": everything SQLite
// reports about a table's shape (columns with type, NOT NULL, default and
// key position; rowid and strictness; foreign keys with their actions; its
// indexes with their columns, collations, uniqueness and defining text)
// and its CREATE text, normalized. Indexes are part of their table's
// description, so a difference is told by the table's name.
Result<std::map<std::string, std::string>> describe(Connection& conn,
                                                    const std::set<std::string>& ignored) {
  struct Object {
    std::string type, name, sql;
  };
  std::vector<Object> objects;
  TRY(query_each(conn, "SELECT type, name, sql FROM main.sqlite_schema WHERE type <> 'index'",
                 [&](Statement& s) -> Status {
                   Object o;
                   TRY_ASSIGN(o.type, s.get_text(0));
                   TRY_ASSIGN(o.name, s.get_text(1));
                   TRY_ASSIGN(std::optional<std::string> sql, s.get_opt_text(2));
                   o.sql = sql.value_or("");
                   objects.push_back(std::move(o));
                   return {};
                 }));
  std::map<std::string, std::string> out;
  for (const Object& object : objects) {
    const std::string& name = object.name;
    if (is_statistics(name)) continue;
    std::string& text = out[object.type + " " + name];
    if (object.type != "table") continue;
    const std::string q = quoted(name);
    TRY_ASSIGN(std::string list,
               rows_text(conn, "SELECT type, ncol, wr, strict FROM pragma_table_list WHERE "
                               "schema = 'main' AND name = " + q));
    TRY_ASSIGN(std::string columns, rows_text(conn, "PRAGMA main.table_xinfo(" + q + ")"));
    TRY_ASSIGN(std::string keys, rows_text(conn, "PRAGMA main.foreign_key_list(" + q + ")"));
    text = list + columns + keys + normalized_sql(object.sql) + "\n";
    std::vector<std::string> indexes;
    TRY(query_each(conn, "SELECT name FROM pragma_index_list(" + q + ") ORDER BY name",
                   [&](Statement& s) -> Status {
                     TRY_ASSIGN(std::string index, s.get_text(0));
                     if (!ignored.count(index)) indexes.push_back(std::move(index));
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
      text += shape + index_columns + normalized_sql(sql);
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

// ---------------------------------------------------------------------------
// Stored types.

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
  const std::string q = quoted(column);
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

Status check_table_types(Connection& conn, const std::string& table,
                         const std::vector<Column>& columns) {
  if (columns.empty()) return {};
  std::string fits, all;
  for (const Column& c : columns) {
    fits += ", " + fits_sql(c.name, c.rule);
    all += (all.empty() ? "" : " AND ") + fits_sql(c.name, c.rule);
  }
  std::string types;
  for (const Column& c : columns) types += ", typeof(" + quoted(c.name) + ")";
  const std::string sql = "SELECT rowid" + fits + types + " FROM main." + quoted(table) +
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

// ---------------------------------------------------------------------------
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

std::string normalized_sql(std::string_view sql) {
  std::string out;
  bool gap = false;  // white space or a comment since the last token
  auto wordish = [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || c == '\'' || u >= 0x80;
  };
  auto emit = [&](const std::string& token) {
    if (token.empty()) return;
    // A blank is kept only where it separates two words.
    if (gap && !out.empty() && wordish(out.back()) && wordish(token.front())) out += ' ';
    out += token;
    gap = false;
  };
  auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
  size_t i = 0;
  const size_t n = sql.size();
  while (i < n) {
    char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      gap = true;
      ++i;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      gap = true;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      size_t end = sql.find("*/", i + 2);
      i = end == std::string_view::npos ? n : end + 2;
      gap = true;
    } else if (c == '\'') {
      // A string literal, kept as it is ('' inside is a quote).
      size_t j = i + 1;
      while (j < n) {
        if (sql[j] == '\'') {
          if (j + 1 < n && sql[j + 1] == '\'') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      emit(std::string(sql.substr(i, std::min(j + 1, n) - i)));
      i = j + 1;
    } else if (c == '"' || c == '`' || c == '[') {
      // A quoted name: its letters, unquoted, as a word.
      char close = c == '[' ? ']' : c;
      std::string name;
      size_t j = i + 1;
      while (j < n) {
        if (sql[j] == close) {
          if (close != ']' && j + 1 < n && sql[j + 1] == close) {
            name += lower(static_cast<unsigned char>(close));
            j += 2;
            continue;
          }
          break;
        }
        name += lower(static_cast<unsigned char>(sql[j]));
        ++j;
      }
      emit(name);
      i = j + 1;
    } else if (wordish(c)) {
      std::string word;
      while (i < n && wordish(sql[i]) && sql[i] != '\'') word += lower(static_cast<unsigned char>(sql[i++]));
      emit(word);
    } else {
      emit(std::string(1, c));
      ++i;
    }
  }
  return out;
}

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

Status drop_other_indexes(Connection& conn, const std::map<std::string, std::string>& history,
                          const std::map<std::string, std::string>& support) {
  TRY_ASSIGN(auto theirs, index_texts(conn));
  for (const auto& [name, sql] : theirs) {
    // Automatic indexes belong to their table's constraints, which the
    // table's CREATE text shows; the schema check compares them.
    if (sql.empty() || history.count(name)) continue;
    auto ours = support.find(name);
    if (ours != support.end() && normalized_sql(ours->second) == normalized_sql(sql)) continue;
    TRY(conn.exec_batch("DROP INDEX main." + quoted(name)));
  }
  return {};
}

Status clear_statistics(Connection& conn) {
  std::vector<std::string> tables;
  TRY(query_each(conn,
                 "SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name LIKE "
                 "'sqlite\\_stat%' ESCAPE '\\'",
                 [&](Statement& s) -> Status {
                   TRY_ASSIGN(std::string name, s.get_text(0));
                   tables.push_back(std::move(name));
                   return {};
                 }));
  for (const std::string& table : tables) TRY(conn.exec_batch("DROP TABLE main." + quoted(table)));
  return {};
}

Status check_same_schema(Connection& conn, Connection& reference,
                         const std::set<std::string>& ignored_indexes) {
  TRY_ASSIGN(auto ours, describe(reference, ignored_indexes));
  TRY_ASSIGN(auto theirs, describe(conn, ignored_indexes));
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
    std::vector<Column> columns;
    Status missing_rule;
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
    TRY(check_table_types(conn, table, columns));
  }
  return {};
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
