// The catalogue records shared by the commands, the matcher and the sync:
// their JSON forms (keys in a fixed order) and their row mappers.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "db/sqlite.h"

namespace tamolu {

using Json = nlohmann::ordered_json;

struct KeywordRow {
  int64_t id = 0;
  std::string keyword;
  bool check_in_title = false;
  bool check_in_url = false;
  bool check_in_executable_name = false;
  std::optional<bool> is_productive;
  bool is_disabled = false;
  bool operator==(const KeywordRow&) const = default;
};

struct CategoryRow {
  int64_t id = 0;
  std::string name;
  bool operator==(const CategoryRow&) const = default;
};

Json to_json(const KeywordRow& row);
Json to_json(const CategoryRow& row);
template <class T>
Json to_json(const std::vector<T>& rows) {
  Json out = Json::array();
  for (const auto& r : rows) out.push_back(to_json(r));
  return out;
}

// Compact JSON text of a record (keys in order, UTF-8 unchanged).
void serialize_keyword_row(const KeywordRow& row, std::string& out);
void serialize_category_row(const CategoryRow& row, std::string& out);

// From a JSON object (keys matched exactly, unknown keys ignored) or an
// array of the field values in order.
Result<KeywordRow> read_keyword_row(const Json& v);
Result<CategoryRow> read_category_row(const Json& v);
Result<std::vector<KeywordRow>> read_keyword_rows(const Json& v);
Result<std::vector<CategoryRow>> read_category_rows(const Json& v);

// Row readers by column position: id, name / id, keyword, check_in_title,
// check_in_url, check_in_executable_name, is_productive, is_disabled.
Result<CategoryRow> read_category_columns(const db::Statement& s, int first = 0);
Result<KeywordRow> read_keyword_columns(const db::Statement& s, int first = 0);

// Run a prepared, bound statement to the end and map every row; the first
// failing row ends the mapping with its error.
Result<std::vector<CategoryRow>> map_category_rows(db::Statement& s);
Result<std::vector<KeywordRow>> map_trigger_keyword_rows(db::Statement& s);

}  // namespace tamolu
