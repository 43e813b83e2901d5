#include "db/records.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace tamolu {
namespace {

Json parse(const char* text) { return Json::parse(text); }

TEST(Records, WrittenCompactWithKeysInOrder) {
  KeywordRow neutral{7, "Vis\"ual\\", true, false, true, std::nullopt, false};
  std::string out;
  serialize_keyword_row(neutral, out);
  EXPECT_EQ(out,
            R"({"id":7,"keyword":"Vis\"ual\\","checkInTitle":true,"checkInUrl":false,)"
            R"("checkInExecutableName":true,"isProductive":null,"isDisabled":false})");
  out.clear();
  serialize_category_row({25, "Café"}, out);
  EXPECT_EQ(out, R"({"id":25,"name":"Café"})");
}

TEST(Records, ReadFromObjectsAndArrays) {
  struct Case {
    const char* json;
    const char* error;  // empty: reads
  } cases[] = {
      {R"({"id":1,"keyword":"a","checkInTitle":true,"checkInUrl":false,"checkInExecutableName":false,"isDisabled":false})", ""},
      {R"({"id":-3,"keyword":"a","checkInTitle":true,"checkInUrl":false,"checkInExecutableName":false,"isProductive":null,"isDisabled":true,"extra":1})", ""},
      {R"([1,"a",true,false,false,true,false])", ""},
      {R"({"id":1,"keyword":"a","checkInTitle":true,"checkInUrl":false,"checkInExecutableName":false})",
       "missing field `isDisabled`"},
      {R"({"id":1.0,"keyword":"a","checkInTitle":true,"checkInUrl":false,"checkInExecutableName":false,"isDisabled":false})",
       "invalid type: floating point `1.0`, expected i64"},
      {R"({"id":"1","keyword":"a","checkInTitle":true,"checkInUrl":false,"checkInExecutableName":false,"isDisabled":false})",
       "invalid type: string \"1\", expected i64"},
      {R"({"id":1,"keyword":"a","checkInTitle":1,"checkInUrl":false,"checkInExecutableName":false,"isDisabled":false})",
       "invalid type: integer `1`, expected a boolean"},
      {R"([1,"a",true])", "invalid length 3, expected struct KeywordRow with 7 elements"},
      {R"([1,"a",true,false,false,true,false,9])", "invalid length 8, expected fewer elements in array"},
      {R"("x")", "invalid type: string \"x\", expected struct KeywordRow"},
  };
  for (const auto& c : cases) {
    auto r = read_keyword_row(parse(c.json));
    if (*c.error) {
      ASSERT_FALSE(r.ok()) << c.json;
      EXPECT_EQ(r.error_text(), c.error) << c.json;
    } else {
      EXPECT_TRUE(r.ok()) << c.json << ": " << (r.ok() ? "" : r.error_text());
    }
  }
  auto array_row = read_keyword_row(parse(R"([1,"a",true,false,false,true,false])"));
  ASSERT_TRUE(array_row.ok());
  EXPECT_EQ(array_row->is_productive, std::optional<bool>(true));

  auto cat = read_category_row(parse(R"({"name":"x","id":9223372036854775807,"other":[]})"));
  ASSERT_TRUE(cat.ok());
  EXPECT_EQ(cat->id, INT64_MAX);
  auto too_big = read_category_row(parse(R"({"id":9223372036854775808,"name":"x"})"));
  ASSERT_FALSE(too_big.ok());
  EXPECT_EQ(too_big.error_text(), "invalid value: integer `9223372036854775808`, expected i64");
  auto short_cat = read_category_row(parse(R"([1])"));
  ASSERT_FALSE(short_cat.ok());
  EXPECT_EQ(short_cat.error_text(), "invalid length 1, expected struct CategoryRow with 2 elements");
}

TEST(Records, RowMappersAreStrictAboutStorageClasses) {
  auto c = db::Connection::open(":memory:");
  ASSERT_TRUE(c.ok());
  testing::exec_or_fail(*c, R"(
    CREATE TABLE k(id INTEGER, keyword TEXT, t, u, e, p, d);
    INSERT INTO k VALUES(1, 'a', 1, 0, 5, NULL, 0), (2, 'b', 0, 0, 0, 0, 1), (3, 'c', 0, 0, 0, 7, 0);)");
  auto stmt = c->prepare("SELECT * FROM k ORDER BY id");
  ASSERT_TRUE(stmt.ok());
  auto rows = map_trigger_keyword_rows(*stmt);
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0], (KeywordRow{1, "a", true, false, true, std::nullopt, false}));
  EXPECT_EQ((*rows)[1].is_productive, std::optional<bool>(false));
  EXPECT_EQ((*rows)[2].is_productive, std::optional<bool>(true));

  testing::exec_or_fail(*c, "INSERT INTO k VALUES(4, NULL, 0, 0, 0, 0, 0)");
  auto bad = c->prepare("SELECT * FROM k ORDER BY id");
  ASSERT_TRUE(bad.ok());
  auto failed = map_trigger_keyword_rows(*bad);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error_text(), "Invalid column type Null at index: 1, name: keyword");

  auto empty = c->prepare("SELECT id, keyword FROM k WHERE id > 100");
  ASSERT_TRUE(empty.ok());
  auto none = map_category_rows(*empty);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(to_json(*none).dump(), "[]");
}

}  // namespace
}  // namespace tamolu
