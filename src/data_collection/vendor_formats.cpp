#include "data_collection/vendor_formats.h"

#include <nlohmann/json.hpp>

#include <array>

#include "base/json_depth.h"
#include "base/json_read.h"

namespace tamolu::data_collection {

namespace {

using Json = nlohmann::json;
using Scalar = json_read::Json;  // how the shared readers name values

constexpr std::array<const char*, 7> kFieldNames = {
    "productive_votes", "unproductive_votes",       "neutral_votes", "check_in_title",
    "check_in_url",     "check_in_executable_name", "categories",
};
constexpr int kFieldCount = static_cast<int>(kFieldNames.size());
constexpr int kCategoriesField = 6;
constexpr int kSkippedField = -1;

int field_index(const std::string& key) {
  for (int i = 0; i < kFieldCount; ++i)
    if (key == kFieldNames[i]) return i;
  return kSkippedField;
}

// Streams the body through nlohmann's SAX interface. A DOM parse would keep
// only the last of two equal keys inside one stats object, so a field given
// twice could not be told from one given once; here every key is seen as it
// arrives. Member values are checked one by one in stream order, so the
// first offending value is the one reported.
class KeywordListReader {
 public:
  VendorKeywordList list;
  std::optional<Error> error;

  // Scalars.
  bool null() { return value(Scalar(nullptr)); }
  bool boolean(bool v) { return value(Scalar(v)); }
  bool number_integer(Json::number_integer_t v) { return value(Scalar(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return value(Scalar(v)); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return value(Scalar(v)); }
  bool string(Json::string_t& v) { return value(Scalar(v)); }
  bool binary(Json::binary_t&) { return fail("invalid type: binary value"); }

  bool start_object(std::size_t) {
    switch (where_) {
      case Where::kTop: where_ = Where::kList; return true;
      case Where::kExpectStats:
        stats_ = KeywordStats{};
        seen_ = {};
        field_ = kSkippedField;
        array_form_ = false;
        where_ = Where::kStatsObject;
        return true;
      case Where::kSkip: ++skip_depth_; return true;
      default: return container_value("map");
    }
  }

  bool start_array(std::size_t) {
    switch (where_) {
      case Where::kExpectStats:
        stats_ = KeywordStats{};
        next_element_ = 0;
        array_form_ = true;
        where_ = Where::kStatsArray;
        return true;
      case Where::kSkip: ++skip_depth_; return true;
      case Where::kStatsObject:
      case Where::kStatsArray:
        if (current_field() == kCategoriesField) {
          where_ = Where::kCategories;
          return true;
        }
        return container_value("sequence");
      default: return container_value("sequence");
    }
  }

  bool key(Json::string_t& k) {
    if (where_ == Where::kSkip) return true;
    if (where_ == Where::kList) {
      keyword_ = k;
      where_ = Where::kExpectStats;
      return true;
    }
    // Only stats objects reach here: skipped values are consumed whole.
    int index = field_index(k);
    if (index != kSkippedField) {
      if (seen_[index]) return fail("duplicate field `" + k + "`");
      seen_[index] = true;
    }
    field_ = index;
    return true;
  }

  bool end_object() {
    switch (where_) {
      case Where::kList: where_ = Where::kDone; return true;
      case Where::kSkip: return end_skipped_container();
      case Where::kStatsObject:
        for (int i = 0; i < kFieldCount; ++i)
          if (!seen_[i]) return fail(std::string("missing field `") + kFieldNames[i] + "`");
        return finish_stats();
      default: return fail("unexpected end of object");
    }
  }

  bool end_array() {
    switch (where_) {
      case Where::kSkip: return end_skipped_container();
      case Where::kCategories:
        where_ = array_form_ ? Where::kStatsArray : Where::kStatsObject;
        return field_done();
      case Where::kStatsArray:
        if (next_element_ < kFieldCount)
          return fail("invalid length " + std::to_string(next_element_) +
                      ", expected struct KeywordStats with 7 elements");
        return finish_stats();
      default: return fail("unexpected end of array");
    }
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    // Drop the library's "[json.exception.parse_error.101] " tag.
    std::string text = e.what();
    if (auto pos = text.find("] "); text.rfind("[json.exception", 0) == 0 && pos != std::string::npos)
      text = text.substr(pos + 2);
    error = make_error(std::move(text));
    return false;
  }

 private:
  enum class Where { kTop, kList, kExpectStats, kStatsObject, kStatsArray, kCategories, kSkip, kDone };

  int current_field() const {
    if (where_ == Where::kStatsArray) return next_element_ < kFieldCount ? next_element_ : kFieldCount;
    return field_;
  }

  bool value(const Scalar& v) {
    switch (where_) {
      case Where::kSkip: return true;
      case Where::kTop: return fail(json_read::invalid_type(v, "a map").text);
      case Where::kExpectStats: return fail(json_read::invalid_type(v, "struct KeywordStats").text);
      case Where::kCategories: {
        auto s = json_read::read_string(v);
        if (!s) return fail(s.error_text());
        stats_.categories.push_back(std::move(*s));
        return true;
      }
      case Where::kStatsObject:
        if (field_ == kSkippedField) return field_done();
        return field_value(field_, v);
      case Where::kStatsArray: return field_value(current_field(), v);
      default: return fail("unexpected value");
    }
  }

  // An object or array where a field wants a scalar (or, in a skipped field,
  // a container to be consumed whole).
  bool container_value(const char* kind) {
    if (where_ == Where::kStatsObject && field_ == kSkippedField) {
      where_ = Where::kSkip;
      skip_depth_ = 1;
      return true;
    }
    if (where_ == Where::kTop) return fail(std::string("invalid type: ") + kind + ", expected a map");
    if (where_ == Where::kCategories)
      return fail(std::string("invalid type: ") + kind + ", expected a string");
    if (where_ == Where::kStatsArray && next_element_ >= kFieldCount) return too_many();
    int field = current_field();
    if (field < 0 || field >= kFieldCount) return fail("unexpected value");
    return fail(std::string("invalid type: ") + kind + ", expected " + expected_for(field));
  }

  static const char* expected_for(int field) {
    if (field <= 2) return "i64";
    if (field <= 5) return "a boolean";
    return "a sequence";
  }

  bool field_value(int field, const Scalar& v) {
    if (field >= kFieldCount) return too_many();
    switch (field) {
      case 0:
      case 1:
      case 2: {
        auto n = json_read::read_i64(v);
        if (!n) return fail(n.error_text());
        (field == 0 ? stats_.productive_votes
                    : field == 1 ? stats_.unproductive_votes : stats_.neutral_votes) = *n;
        return field_done();
      }
      case 3:
      case 4:
      case 5: {
        auto b = json_read::read_bool(v);
        if (!b) return fail(b.error_text());
        (field == 3 ? stats_.check_in_title
                    : field == 4 ? stats_.check_in_url : stats_.check_in_executable_name) = *b;
        return field_done();
      }
      default: return fail(json_read::invalid_type(v, "a sequence").text);
    }
  }

  bool field_done() {
    if (where_ == Where::kStatsArray) ++next_element_;
    field_ = kSkippedField;
    return true;
  }

  bool end_skipped_container() {
    if (--skip_depth_ > 0) return true;
    where_ = Where::kStatsObject;
    return field_done();
  }

  bool too_many() {
    return fail("invalid length: more than 7 elements, expected struct KeywordStats with 7 elements");
  }

  bool finish_stats() {
    list.insert_or_assign(keyword_, std::move(stats_));
    where_ = Where::kList;
    return true;
  }

  bool fail(std::string text) {
    if (where_ != Where::kTop && where_ != Where::kList)
      text += " in the entry for " + Scalar(keyword_).dump(-1, ' ', false, Scalar::error_handler_t::replace);
    error = make_error(std::move(text));
    return false;
  }

  Where where_ = Where::kTop;
  std::string keyword_;
  KeywordStats stats_;
  std::array<bool, kFieldCount> seen_{};
  int field_ = kSkippedField;
  int next_element_ = 0;
  bool array_form_ = false;
  int skip_depth_ = 0;
};

std::string dump_compact(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

Result<VendorKeywordList> parse_vendor_keywords(std::string_view body) {
  TRY(check_json_depth(body));
  KeywordListReader reader;
  bool ok = Json::sax_parse(body, &reader, nlohmann::detail::input_format_t::json, /*strict=*/true);
  if (!ok || reader.error) {
    if (reader.error) return *reader.error;
    return make_error("the keyword list could not be read");
  }
  return std::move(reader.list);
}

std::string write_submitted_keywords(const std::vector<SubmittedKeyword>& keywords) {
  // nlohmann::json keeps object keys in a std::map, so they come out in byte
  // order whatever order they are set in.
  Json body = Json::array();
  for (const auto& k : keywords) {
    Json element;
    element["categories"] = k.categories;
    element["name"] = k.name;
    element["is_productive"] = k.is_productive ? Json(*k.is_productive) : Json(nullptr);
    element["check_in_title"] = k.check_in_title;
    element["check_in_url"] = k.check_in_url;
    element["check_in_executable_name"] = k.check_in_executable_name;
    body.push_back(std::move(element));
  }
  return dump_compact(body);
}

std::string write_collected_items(const std::vector<CollectedItem>& items) {
  Json body = Json::array();
  for (const auto& item : items) {
    Json element;
    element["text"] = item.text;
    element["category"] = item.category;
    body.push_back(std::move(element));
  }
  return dump_compact(body);
}

}  // namespace tamolu::data_collection
