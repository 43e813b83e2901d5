// The import's checks of the staged copy's schema (import_checks.h): its
// indexes and planner statistics set aside, then every table compared with
// a fresh database's. Runs on connections the import's thread owns (the
// staged copy and the fresh in-memory one), never on the shared one.
#include "db/import_checks.h"

#include <string>
#include <vector>

#include "db/schema_shape.h"
#include "db/schema_text.h"

namespace tamolu::db {

namespace {

std::string object_words(const std::string& key) {
  auto space = key.find(' ');
  return "the " + key.substr(0, space) + " " + key.substr(space + 1);
}

Error not_ours(const std::string& key, const char* what) {
  return make_error(std::string(kNotTamoluDatabase) + ": " + object_words(key) + what);
}

}  // namespace

Status drop_other_indexes(Connection& conn, const std::map<std::string, std::string>& history,
                          const std::map<std::string, std::string>& support) {
  TRY_ASSIGN(auto theirs, index_texts(conn));
  for (const auto& [name, sql] : theirs) {
    // Automatic indexes belong to their table's constraints, which the
    // table's CREATE text shows; the schema check compares them.
    if (sql.empty() || history.count(name)) continue;
    auto ours = support.find(name);
    if (ours != support.end() && normalized_sql(ours->second) == normalized_sql(sql)) continue;
    TRY(conn.exec_batch("DROP INDEX main." + quoted_name(name)));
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
  for (const std::string& table : tables)
    TRY(conn.exec_batch("DROP TABLE main." + quoted_name(table)));
  return {};
}

Status check_same_schema(Connection& conn, Connection& reference,
                         const std::set<std::string>& ignored_indexes) {
  TRY_ASSIGN(auto ours, describe_schema(reference, ignored_indexes));
  TRY_ASSIGN(auto theirs, describe_schema(conn, ignored_indexes));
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

}  // namespace tamolu::db
