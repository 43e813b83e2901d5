// The JSON forms exchanged with the vendor's API endpoint.
//
// Reading is strict: the keyword list decides what enters the user's
// catalogue, so a value of the wrong type, a vote count that is not a 64-bit
// integer, or a field given twice makes the whole list unusable rather than
// half-imported. Writing produces compact bodies whose objects carry their
// keys in byte order of the key names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"

namespace tamolu::data_collection {

// One entry of the vendor's keyword list.
struct KeywordStats {
  int64_t productive_votes = 0;
  int64_t unproductive_votes = 0;
  int64_t neutral_votes = 0;
  bool check_in_title = false;
  bool check_in_url = false;
  bool check_in_executable_name = false;
  std::vector<std::string> categories;

  bool operator==(const KeywordStats&) const = default;
};

// Keyword text -> its stats. A text given twice keeps the later member.
using VendorKeywordList = std::unordered_map<std::string, KeywordStats>;

// One element of the keyword submission.
struct SubmittedKeyword {
  std::vector<std::string> categories;
  std::string name;
  std::optional<bool> is_productive;
  bool check_in_title = false;
  bool check_in_url = false;
  bool check_in_executable_name = false;
};

// One element of the data upload: a span's title and one category name of
// its matched keyword.
struct CollectedItem {
  std::string text;
  std::string category;
};

// Decodes the keyword-list body: one JSON object (white space around it is
// allowed, anything else after it is not) mapping keyword texts to stats,
// each given either as an object with the seven keys (unknown keys skipped,
// a known key twice or missing is an error naming it) or as an array of
// exactly seven values in field order. Vote counts must be integers within
// the signed 64-bit range, flags true or false, categories an array of
// strings.
Result<VendorKeywordList> parse_vendor_keywords(std::string_view body);

// Compact JSON arrays, one object per record in list order. Invalid UTF-8
// (window titles can hold it) is replaced, never thrown on.
std::string write_submitted_keywords(const std::vector<SubmittedKeyword>& keywords);
std::string write_collected_items(const std::vector<CollectedItem>& items);

}  // namespace tamolu::data_collection
