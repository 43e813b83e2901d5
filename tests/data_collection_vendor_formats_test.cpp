#include <gtest/gtest.h>

#include <string>

#include "data_collection/vendor_formats.h"

namespace tamolu::data_collection {
namespace {

const KeywordStats kNotion{3, 0, 0, true, false, false, {"Documenting"}};

TEST(ParseVendorKeywords, ObjectAndArrayFormsDecodeAlike) {
  auto array_form = parse_vendor_keywords(
      R"({"Notion": [3, 0, 0, true, false, false, ["Documenting"]]})");
  auto object_form = parse_vendor_keywords(
      R"({"Notion": {"categories": ["Documenting"], "neutral_votes": 0, "unproductive_votes": 0,
          "productive_votes": 3, "check_in_title": true, "check_in_url": false,
          "check_in_executable_name": false, "extra": 1}})");
  ASSERT_TRUE(array_form.ok()) << array_form.error_text();
  ASSERT_TRUE(object_form.ok()) << object_form.error_text();
  ASSERT_EQ(array_form->size(), 1u);
  EXPECT_EQ(array_form->at("Notion"), kNotion);
  EXPECT_EQ(*object_form, *array_form);
}

TEST(ParseVendorKeywords, AcceptsTheWholeRangeOfForms) {
  auto list = parse_vendor_keywords(
      "  \n{\"a\": [9223372036854775807, -9223372036854775808, -1, false, true, true, []],"
      " \"b\": {\"productive_votes\": 1, \"unproductive_votes\": 2, \"neutral_votes\": 3,"
      " \"check_in_title\": false, \"check_in_url\": false, \"check_in_executable_name\": true,"
      " \"categories\": [\"X\", \"Y\"], \"extra\": 1, \"extra\": \"twice is fine\", \"ignored\": {\"deep\": [1, {\"productive_votes\": 1}],"
      " \"k\": null}, \"also\": [[], {}]},"
      " \"b\": [0, 0, 7, true, true, true, [\"Z\"]],"
      " \"\u00fcber\": [3, 0, 0, true, false, false, [\"\u00e4\"]]}\t\r\n ");
  ASSERT_TRUE(list.ok()) << list.error_text();
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ(list->at("a"), (KeywordStats{INT64_MAX, INT64_MIN, -1, false, true, true, {}}));
  // A text given twice: the later member replaces the earlier.
  EXPECT_EQ(list->at("b"), (KeywordStats{0, 0, 7, true, true, true, {"Z"}}));
  EXPECT_EQ(list->at("\xc3\xbc" "ber").categories, std::vector<std::string>{"\xc3\xa4"});

  auto empty = parse_vendor_keywords("{}");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

struct Rejected {
  const char* name;
  std::string body;
  std::string error_part;  // what the error text must name
};

TEST(ParseVendorKeywords, NestingUpToTheBoundIsRead) {
  // The list, the entry and 62 levels in a skipped key: 64 in all.
  std::string body = R"({"K": {"x": )" + std::string(62, '[') + std::string(62, ']') +
                     R"(, "productive_votes": 3, "unproductive_votes": 0, "neutral_votes": 0,
                        "check_in_title": true, "check_in_url": false,
                        "check_in_executable_name": false, "categories": []}})";
  auto list = parse_vendor_keywords(body);
  ASSERT_TRUE(list.ok()) << list.error_text();
  EXPECT_EQ(list->at("K").productive_votes, 3);
}

class ParseVendorKeywordsRejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(ParseVendorKeywordsRejects, WholeList) {
  auto list = parse_vendor_keywords(GetParam().body);
  ASSERT_FALSE(list.ok()) << GetParam().body;
  EXPECT_NE(list.error_text().find(GetParam().error_part), std::string::npos)
      << "error: " << list.error_text();
}

const std::string kGood = R"("ok": [3, 0, 0, true, false, false, []])";
std::string object_stats(const std::string& replace_votes) {
  return R"({"K": {)" + replace_votes +
         R"("unproductive_votes": 0, "neutral_votes": 0, "check_in_title": true,
            "check_in_url": false, "check_in_executable_name": false, "categories": []}})";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseVendorKeywordsRejects,
    ::testing::Values(
        Rejected{"FractionalVotes", R"({"K": [3.0, 0, 0, true, false, false, []]})", "floating point"},
        Rejected{"ExponentVotes", R"({"K": [1e2, 0, 0, true, false, false, []]})", "floating point"},
        Rejected{"VotesAboveInt64", R"({"K": [9223372036854775808, 0, 0, true, false, false, []]})",
                 "9223372036854775808"},
        Rejected{"VotesFarBelowInt64", R"({"K": [-9223372036854775809, 0, 0, true, false, false, []]})",
                 "floating point"},
        Rejected{"StringVotes", R"({"K": ["5", 0, 0, true, false, false, []]})", "string \"5\""},
        Rejected{"NullVotes", R"({"K": [null, 0, 0, true, false, false, []]})", "null"},
        Rejected{"NumberFlag", R"({"K": [3, 0, 0, 1, false, false, []]})", "expected a boolean"},
        Rejected{"StringFlag", R"({"K": [3, 0, 0, "true", false, false, []]})", "expected a boolean"},
        Rejected{"CategoriesNotArray", R"({"K": [3, 0, 0, true, false, false, "X"]})", "expected a sequence"},
        Rejected{"CategoryNotString", R"({"K": [3, 0, 0, true, false, false, ["X", 1]]})", "expected a string"},
        Rejected{"CategoryNested", R"({"K": [3, 0, 0, true, false, false, [["X"]]]})", "expected a string"},
        Rejected{"ArrayTooShort", R"({"K": [3, 0, 0, true, false, false]})",
                 "struct KeywordStats with 7 elements"},
        Rejected{"ArrayTooLong", R"({"K": [3, 0, 0, true, false, false, [], 1]})", "7 elements"},
        Rejected{"ArrayTooLongWithContainer", R"({"K": [3, 0, 0, true, false, false, [], []]})",
                 "7 elements"},
        Rejected{"StatsScalar", R"({"K": 3})", "expected struct KeywordStats"},
        Rejected{"StatsString", R"({"K": "x"})", "expected struct KeywordStats"},
        Rejected{"StatsNull", R"({"K": null})", "expected struct KeywordStats"},
        Rejected{"DuplicateKey", object_stats(R"("productive_votes": 3, "productive_votes": 4, )"),
                 "duplicate field `productive_votes`"},
        Rejected{"MissingKey", object_stats(""), "missing field `productive_votes`"},
        Rejected{"ObjectAsVotes", object_stats(R"("productive_votes": {}, )"), "invalid type: map"},
        Rejected{"TopLevelArray", "[]", "expected a map"},
        Rejected{"TopLevelString", "\"x\"", "expected a map"},
        Rejected{"TrailingContent", "{" + kGood + "} {}", "syntax error"},
        Rejected{"TrailingGarbage", "{" + kGood + "}x", "syntax error"},
        Rejected{"Truncated", "{" + kGood, "syntax error"},
        Rejected{"Empty", "", "syntax error"},
        Rejected{"HtmlErrorPage", "<html>502 Bad Gateway</html>", "syntax error"},
        // In a key that is otherwise skipped: the list, the entry and 63 more.
        Rejected{"NestedPastTheBound", object_stats(R"("x": )" + std::string(63, '[') + std::string(63, ']') +
                                                    R"(, "productive_votes": 3, )"),
                 "the JSON text nests deeper than 64 levels"},
        // One bad entry spoils the list, wherever it stands.
        Rejected{"BadEntryAfterGood", "{" + kGood + R"(, "K": [3, 0, 0, true, false, false, [1]]})",
                 "in the entry for \"K\""}),
    [](const ::testing::TestParamInfo<Rejected>& info) { return std::string(info.param.name); });

TEST(WriteSubmittedKeywords, CompactWithKeysInByteOrder) {
  SubmittedKeyword notion;
  notion.name = "Notion";
  notion.check_in_title = true;
  notion.check_in_url = true;
  EXPECT_EQ(write_submitted_keywords({notion}),
            R"([{"categories":[],"check_in_executable_name":false,"check_in_title":true,)"
            R"("check_in_url":true,"is_productive":null,"name":"Notion"}])");

  SubmittedKeyword quoted{{"Dev \"tools\"", "\xc3\xa4"}, "a\\b\n", true, false, false, true};
  SubmittedKeyword refused{{}, "x", false, false, false, false};
  EXPECT_EQ(write_submitted_keywords({quoted, refused}),
            "[{\"categories\":[\"Dev \\\"tools\\\"\",\"\xc3\xa4\"],\"check_in_executable_name\":true,"
            "\"check_in_title\":false,\"check_in_url\":false,\"is_productive\":true,"
            "\"name\":\"a\\\\b\\n\"},"
            "{\"categories\":[],\"check_in_executable_name\":false,\"check_in_title\":false,"
            "\"check_in_url\":false,\"is_productive\":false,\"name\":\"x\"}]");
}

TEST(WriteCollectedItems, CategoryBeforeTextAndInvalidUtf8Replaced) {
  EXPECT_EQ(write_collected_items({{"Notion", "Documenting"}}),
            R"([{"category":"Documenting","text":"Notion"}])");
  // Window titles can hold invalid UTF-8: it is replaced, never thrown on.
  EXPECT_EQ(write_collected_items({{"bad \xff title", "C"}, {"ok", "D"}}),
            "[{\"category\":\"C\",\"text\":\"bad \xef\xbf\xbd title\"},"
            "{\"category\":\"D\",\"text\":\"ok\"}]");
}

}  // namespace
}  // namespace tamolu::data_collection
