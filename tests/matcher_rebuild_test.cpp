// rebuild_matcher and choose_keyword over a real migrated database with the
// seeded catalogue.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "matcher/matcher.h"
#include "support/test_support.h"

namespace tamolu::matcher {
namespace {

using testing::exec_or_fail;
using testing::query_int;

struct Sample {
  std::optional<std::string> title, url, executable_name, bundle_identifier;
};

struct Classified {
  std::optional<KeywordEntry> chosen;
  std::vector<int64_t> hits;  // ids of every hit that resolved, in order
};

// The tracker's read protocol and haystack order: title, url, executable
// name, bundle identifier.
Classified classify(App& app, const Sample& s) {
  AppState& state = *app.state;
  auto url = state.url_matcher.read();
  auto title = state.title_matcher.read();
  auto exe = state.executable_matcher.read();
  auto entries = state.keyword_entries.read();
  Classified out;
  out.chosen = choose_keyword({{&s.title, &*title},
                               {&s.url, &*url},
                               {&s.executable_name, &*exe},
                               {&s.bundle_identifier, &*exe}},
                              *entries, [&](const KeywordEntry& e) { out.hits.push_back(e.id); });
  return out;
}

class RebuildTest : public ::testing::Test {
 protected:
  db::Connection& conn() { return t.unlocked_connection(); }
  int64_t keyword_id(const std::string& keyword) {
    return query_int(conn(), "SELECT id FROM keywords WHERE keyword = '" + keyword + "'");
  }
  void rebuild() {
    auto s = rebuild_matcher(*t.app);
    ASSERT_TRUE(s.ok()) << s.error_text();
  }
  // A keyword with its flags and productivity (SQL literal), linked to the
  // named categories.
  void add_keyword(const std::string& keyword, const std::string& productive, bool title, bool url,
                   bool exe, const std::vector<std::string>& categories = {}) {
    exec_or_fail(conn(), "INSERT INTO keywords(keyword, is_productive, check_in_title, "
                         "check_in_url, check_in_executable_name) VALUES('" +
                             keyword + "', " + productive + ", " + std::to_string(title) + ", " +
                             std::to_string(url) + ", " + std::to_string(exe) + ")");
    for (const auto& c : categories)
      exec_or_fail(conn(), "INSERT INTO category_keywords(category_id, keyword_id) SELECT c.id, "
                           "k.id FROM categories c, keywords k WHERE c.name = '" +
                               c + "' AND k.keyword = '" + keyword + "'");
  }

  testing::TestApp t;
};

TEST_F(RebuildTest, SeededVisualStudioCodeIsTheOnlyHitInItsExecutable) {
  const int64_t code = keyword_id("Visual Studio Code");
  ASSERT_GT(code, 0);
  ASSERT_GT(keyword_id("Visual Studio"), 0);
  auto r = classify(*t.app, {"main.cpp - tamolu", std::nullopt,
                             "/usr/share/code/Visual Studio Code/code", std::nullopt});
  ASSERT_TRUE(r.chosen);
  EXPECT_EQ(r.chosen->id, code);
  EXPECT_EQ(r.hits, std::vector<int64_t>{code});
  // Its entry carries its categories in the category query's order.
  std::vector<int64_t> expected;
  ASSERT_TRUE(db::query_each(conn(),
                             "SELECT category_id FROM category_keywords INNER JOIN categories ON "
                             "categories.id = category_keywords.category_id WHERE keyword_id = ?",
                             [&](db::Statement& s) -> Status {
                               TRY_ASSIGN(int64_t id, s.get_int64(0));
                               expected.push_back(id);
                               return {};
                             },
                             code)
                  .ok());
  ASSERT_FALSE(expected.empty());
  std::vector<int64_t> got;
  for (const auto& c : r.chosen->categories) got.push_back(c.first);
  EXPECT_EQ(got, expected);
}

TEST_F(RebuildTest, NotionInCapitalsResolvesToItsEntry) {
  auto r = classify(*t.app, {"MEETING NOTES - NOTION", std::nullopt, std::nullopt, std::nullopt});
  ASSERT_TRUE(r.chosen);
  EXPECT_EQ(r.chosen->id, keyword_id("Notion"));
  EXPECT_EQ(r.chosen->is_productive, std::optional<bool>(true));
}

TEST_F(RebuildTest, KeywordsDifferingOnlyInCaseResolveToTheLaterRow) {
  const size_t title_patterns = t.app->state->title_matcher.read()->pattern_count();
  add_keyword("Zyxelpad", "0", true, false, false, {"Writing"});
  add_keyword("ZYXELPAD", "NULL", true, false, false, {"Music"});
  rebuild();
  const int64_t later = keyword_id("ZYXELPAD");
  ASSERT_GT(later, keyword_id("Zyxelpad"));
  // Both folded texts stand among the patterns; the map holds one entry.
  EXPECT_EQ(t.app->state->title_matcher.read()->pattern_count(), title_patterns + 2);
  {
    auto entries = t.app->state->keyword_entries.read();
    EXPECT_EQ(entries->count("zyxelpad"), 1u);
    EXPECT_EQ(entries->at("zyxelpad").id, later);
  }
  auto r = classify(*t.app, {"zyXelPad draft", std::nullopt, std::nullopt, std::nullopt});
  ASSERT_TRUE(r.chosen);
  EXPECT_EQ(r.chosen->id, later);
  EXPECT_EQ(r.chosen->is_productive, std::nullopt);
  ASSERT_EQ(r.chosen->categories.size(), 1u);
  EXPECT_EQ(r.chosen->categories[0].second, "Music");
}

TEST_F(RebuildTest, ChoiceRuleOverTheHaystacks) {
  add_keyword("qqslack", "0", true, true, true);
  add_keyword("qqfocus", "1", true, true, true);
  add_keyword("qqalpha", "NULL", true, true, true);
  add_keyword("qqbeta", "NULL", true, true, true);
  rebuild();
  const int64_t slack = keyword_id("qqslack"), focus = keyword_id("qqfocus"),
                alpha = keyword_id("qqalpha"), beta = keyword_id("qqbeta");
  struct Row {
    const char* name;
    Sample sample;
    std::optional<int64_t> chosen;
  };
  const std::vector<Row> rows = {
      {"productive in a later haystack beats an earlier unproductive",
       {"qqslack", std::nullopt, "/opt/qqfocus", std::nullopt}, focus},
      {"leftmost neutral in one haystack", {"qqbeta and qqalpha", std::nullopt, std::nullopt, std::nullopt}, beta},
      {"first neutral stays chosen over a later unproductive",
       {"qqalpha", "https://qqslack.example", std::nullopt, std::nullopt}, alpha},
      {"absent texts are skipped, bundle identifier searched",
       {std::nullopt, std::nullopt, std::nullopt, "org.qqfocus.app"}, focus},
      {"unproductive alone", {std::nullopt, "qqslack.example", std::nullopt, std::nullopt}, slack},
      {"no hit", {"nothing here", "", "", ""}, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto r = classify(*t.app, row.sample);
    ASSERT_EQ(r.chosen.has_value(), row.chosen.has_value());
    if (row.chosen) {
      EXPECT_EQ(r.chosen->id, *row.chosen);
    }
  }
  // The search ends at the productive hit: nothing after it is reported.
  auto r = classify(*t.app, {"qqalpha qqfocus qqslack", std::nullopt, "qqbeta", std::nullopt});
  EXPECT_EQ(r.hits, (std::vector<int64_t>{alpha, focus}));
}

TEST_F(RebuildTest, DisabledAndFlaglessKeywordsAreNeverChosen) {
  add_keyword("qqhidden", "1", false, false, false);
  add_keyword("qqoff", "1", true, true, true);
  exec_or_fail(conn(), "UPDATE keywords SET is_disabled = 1 WHERE keyword = 'qqoff'");
  rebuild();
  {
    auto entries = t.app->state->keyword_entries.read();
    EXPECT_EQ(entries->count("qqhidden"), 1u);  // known, but in no searcher
    EXPECT_EQ(entries->count("qqoff"), 0u);
  }
  Sample s{"qqhidden qqoff", "qqhidden qqoff", "qqhidden qqoff", "qqhidden qqoff"};
  EXPECT_FALSE(classify(*t.app, s).chosen);

  exec_or_fail(conn(), "UPDATE keywords SET is_disabled = 0 WHERE keyword = 'qqoff'");
  EXPECT_FALSE(classify(*t.app, s).chosen);  // only a rebuild brings it back
  rebuild();
  auto r = classify(*t.app, s);
  ASSERT_TRUE(r.chosen);
  EXPECT_EQ(r.chosen->id, keyword_id("qqoff"));
}

TEST_F(RebuildTest, NoEnabledKeywordsMatchesNothing) {
  exec_or_fail(conn(), "UPDATE keywords SET is_disabled = 1");
  rebuild();
  EXPECT_TRUE(t.app->state->keyword_entries.read()->empty());
  EXPECT_EQ(t.app->state->title_matcher.read()->pattern_count(), 0u);
  EXPECT_FALSE(classify(*t.app, {"Notion", "github.com", "Visual Studio Code", ""}).chosen);
}

TEST_F(RebuildTest, FailedRebuildLeavesThePreviousMatcherWhole) {
  const size_t entries_before = t.app->state->keyword_entries.read()->size();
  const size_t title_patterns = t.app->state->title_matcher.read()->pattern_count();
  ASSERT_GT(entries_before, 250u);

  add_keyword("qqnew", "1", true, true, true);
  // A text in a flag column fails the keyword query part-way through.
  exec_or_fail(conn(), "UPDATE keywords SET check_in_url = 'x' WHERE keyword = 'qqnew'");
  auto s = rebuild_matcher(*t.app);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error_text().find("Invalid column type"), std::string::npos) << s.error_text();

  EXPECT_EQ(t.app->state->keyword_entries.read()->size(), entries_before);
  EXPECT_EQ(t.app->state->title_matcher.read()->pattern_count(), title_patterns);
  EXPECT_FALSE(classify(*t.app, {"qqnew", std::nullopt, std::nullopt, std::nullopt}).chosen);
  // Every old hit still resolves, including ones late in the keyword order.
  auto r = classify(*t.app, {std::nullopt, std::nullopt, "Visual Studio Code", std::nullopt});
  ASSERT_TRUE(r.chosen);
  EXPECT_EQ(r.chosen->id, keyword_id("Visual Studio Code"));
  EXPECT_FALSE(conn().in_transaction());
}

}  // namespace
}  // namespace tamolu::matcher
