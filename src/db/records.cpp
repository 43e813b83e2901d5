#include "db/records.h"

#include "base/json_read.h"

namespace tamolu {

using json_read::invalid_type;

Json to_json(const KeywordRow& r) {
  Json o = Json::object();
  o["id"] = r.id;
  o["keyword"] = r.keyword;
  o["checkInTitle"] = r.check_in_title;
  o["checkInUrl"] = r.check_in_url;
  o["checkInExecutableName"] = r.check_in_executable_name;
  o["isProductive"] = r.is_productive ? Json(*r.is_productive) : Json(nullptr);
  o["isDisabled"] = r.is_disabled;
  return o;
}

Json to_json(const CategoryRow& r) {
  Json o = Json::object();
  o["id"] = r.id;
  o["name"] = r.name;
  return o;
}

void serialize_keyword_row(const KeywordRow& row, std::string& out) {
  out += to_json(row).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void serialize_category_row(const CategoryRow& row, std::string& out) {
  out += to_json(row).dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// Reads one field from either an object (by key) or an array (by position).
template <class T, class Reader>
Status read_field(const Json& v, const char* key, size_t pos, size_t total, const char* struct_name,
                  bool optional, Reader reader, T& out) {
  const Json* field = nullptr;
  if (v.is_object()) {
    auto it = v.find(key);
    if (it == v.end()) {
      if (optional) return {};
      return make_error(std::string("missing field `") + key + "`");
    }
    field = &*it;
  } else {
    if (pos >= v.size())
      return make_error("invalid length " + std::to_string(v.size()) + ", expected " +
                        struct_name + " with " + std::to_string(total) + " elements");
    field = &v[pos];
  }
  auto r = reader(*field);
  if (!r) return r.error();
  out = std::move(r).value();
  return {};
}

Status check_shape(const Json& v, size_t total, const char* struct_name) {
  if (v.is_object()) return {};
  if (!v.is_array()) return invalid_type(v, struct_name);
  if (v.size() > total)
    return make_error("invalid length " + std::to_string(v.size()) +
                      ", expected fewer elements in array");
  return {};
}

}  // namespace

Result<KeywordRow> read_keyword_row(const Json& v) {
  constexpr const char* kName = "struct KeywordRow";
  TRY(check_shape(v, 7, kName));
  KeywordRow r;
  TRY(read_field(v, "id", 0, 7, kName, false, json_read::read_i64, r.id));
  TRY(read_field(v, "keyword", 1, 7, kName, false, json_read::read_string, r.keyword));
  TRY(read_field(v, "checkInTitle", 2, 7, kName, false, json_read::read_bool, r.check_in_title));
  TRY(read_field(v, "checkInUrl", 3, 7, kName, false, json_read::read_bool, r.check_in_url));
  TRY(read_field(v, "checkInExecutableName", 4, 7, kName, false, json_read::read_bool,
                 r.check_in_executable_name));
  TRY(read_field(v, "isProductive", 5, 7, kName, true, json_read::read_opt_bool, r.is_productive));
  TRY(read_field(v, "isDisabled", 6, 7, kName, false, json_read::read_bool, r.is_disabled));
  return r;
}

Result<CategoryRow> read_category_row(const Json& v) {
  constexpr const char* kName = "struct CategoryRow";
  TRY(check_shape(v, 2, kName));
  CategoryRow r;
  TRY(read_field(v, "id", 0, 2, kName, false, json_read::read_i64, r.id));
  TRY(read_field(v, "name", 1, 2, kName, false, json_read::read_string, r.name));
  return r;
}

template <class T, class F>
static Result<std::vector<T>> read_rows(const Json& v, F read_one) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  std::vector<T> out;
  out.reserve(v.size());
  for (const auto& item : v) {
    auto r = read_one(item);
    if (!r) return r.error();
    out.push_back(std::move(r).value());
  }
  return out;
}

Result<std::vector<KeywordRow>> read_keyword_rows(const Json& v) {
  return read_rows<KeywordRow>(v, read_keyword_row);
}

Result<std::vector<CategoryRow>> read_category_rows(const Json& v) {
  return read_rows<CategoryRow>(v, read_category_row);
}

Result<CategoryRow> read_category_columns(const db::Statement& s, int first) {
  CategoryRow r;
  TRY_ASSIGN(r.id, s.get_int64(first));
  TRY_ASSIGN(r.name, s.get_text(first + 1));
  return r;
}

Result<KeywordRow> read_keyword_columns(const db::Statement& s, int c) {
  KeywordRow r;
  TRY_ASSIGN(r.id, s.get_int64(c));
  TRY_ASSIGN(r.keyword, s.get_text(c + 1));
  TRY_ASSIGN(r.check_in_title, s.get_bool(c + 2));
  TRY_ASSIGN(r.check_in_url, s.get_bool(c + 3));
  TRY_ASSIGN(r.check_in_executable_name, s.get_bool(c + 4));
  TRY_ASSIGN(r.is_productive, s.get_opt_bool(c + 5));
  TRY_ASSIGN(r.is_disabled, s.get_bool(c + 6));
  return r;
}

template <class T, class F>
static Result<std::vector<T>> map_rows(db::Statement& s, F read_one) {
  std::vector<T> out;
  for (;;) {
    auto step = s.step();
    if (!step) return step.error();
    if (*step == db::StepResult::kDone) return out;
    auto r = read_one(s, 0);
    if (!r) return r.error();
    out.push_back(std::move(r).value());
  }
}

Result<std::vector<CategoryRow>> map_category_rows(db::Statement& s) {
  return map_rows<CategoryRow>(s, read_category_columns);
}

Result<std::vector<KeywordRow>> map_trigger_keyword_rows(db::Statement& s) {
  return map_rows<KeywordRow>(s, read_keyword_columns);
}

}  // namespace tamolu
