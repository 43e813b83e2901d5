// The automaton against a brute-force reference: tables of hand-picked cases
// and a randomized differential test over small alphabets, where matches are
// dense and overlap in every way.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/searcher.h"

namespace tamolu::matcher {
namespace {

// Tries every pattern at every position: the leftmost start wins, then the
// longest pattern there.
class Reference {
 public:
  explicit Reference(const std::vector<std::string>& patterns) {
    for (const auto& p : patterns)
      if (!p.empty()) patterns_.push_back(fold_ascii(p));
  }

  std::optional<Match> find(std::string_view hay, size_t from) const {
    for (size_t i = from; i < hay.size(); ++i) {
      size_t best = 0;
      for (const auto& p : patterns_) {
        if (p.size() <= best || i + p.size() > hay.size()) continue;
        if (folded_equal(hay.substr(i, p.size()), p)) best = p.size();
      }
      if (best) return Match{i, i + best};
    }
    return std::nullopt;
  }

 private:
  static bool folded_equal(std::string_view text, std::string_view folded) {
    for (size_t k = 0; k < text.size(); ++k) {
      char c = text[k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (c != folded[k]) return false;
    }
    return true;
  }

  std::vector<std::string> patterns_;
};

using Spans = std::vector<std::pair<size_t, size_t>>;

template <class S>
Spans all_matches(const S& searcher, std::string_view hay) {
  Spans out;
  size_t from = 0;
  while (auto m = searcher.find(hay, from)) {
    out.emplace_back(m->start, m->end);
    from = m->end;
  }
  return out;
}

Searcher build_or_fail(const std::vector<std::string>& patterns) {
  auto s = Searcher::build(patterns);
  EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error_text());
  return s.ok() ? *s : Searcher();
}

struct Case {
  const char* name;
  std::vector<std::string> patterns;
  std::string haystack;
  Spans expected;
};

TEST(SearcherTest, TableOfCasesAgreesWithExpectationAndReference) {
  const std::string latin1_upper = "\xc3\x89t\xc3\xa9";  // "Été" in UTF-8
  const std::vector<Case> cases = {
      {"longest at the same start", {"visual studio", "visual studio code"},
       "C:\\Program Files\\Microsoft VS Code\\Visual Studio Code.exe", {{35, 53}}},
      {"shorter still found alone", {"visual studio", "visual studio code"},
       "devenv - Visual Studio 2022", {{9, 22}}},
      {"capitals in the haystack", {"notion"}, "NOTION - My Workspace | Notion", {{0, 6}, {24, 30}}},
      {"capitals in the pattern", {"GitHub"}, "github.com/x and GITHUB", {{0, 6}, {17, 23}}},
      {"non-ASCII bytes match only themselves", {"\xc3\xa9t\xc3\xa9"},
       latin1_upper + " / \xc3\xa9t\xc3\xa9 / \xc3\xa9T\xc3\xa9", {{8, 13}, {16, 21}}},
      {"non-ASCII upper case is not folded", {"\xc3\xa9t\xc3\xa9"}, latin1_upper, {}},
      {"duplicate patterns", {"mail", "mail", "MAIL"}, "gmail Mail", {{1, 5}, {6, 10}}},
      {"empty pattern list", {}, "anything at all", {}},
      {"only empty patterns", {"", ""}, "anything at all", {}},
      {"empty pattern among others", {"", "at"}, "anything at all", {{9, 11}}},
      {"empty haystack", {"a", "b"}, "", {}},
      {"leftmost beats longer later", {"bcde", "ab"}, "abcde", {{0, 2}}},
      {"longer earlier start wins over a match ending first", {"abcd", "bc"}, "abcd", {{0, 4}}},
      {"non-overlapping resume", {"aa"}, "aaaaa", {{0, 2}, {2, 4}}},
      {"nested suffix patterns", {"he", "she", "his", "hers"}, "ushers", {{1, 4}}},
      {"resume after longest", {"ab", "abab", "ba"}, "abababa", {{0, 4}, {4, 6}}},
      {"failure into a shorter prefix", {"abcx", "bcy", "c"}, "abcy", {{1, 4}}},
      {"match at the very end", {"exe"}, "code.exe", {{5, 8}}},
      {"single byte pattern", {"."}, "a.b.c", {{1, 2}, {3, 4}}},
      {"punctuation and digits", {"c++", "3d"}, "C++ for 3D", {{0, 3}, {8, 10}}},
      {"no match", {"zoom"}, "visual studio code", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Searcher s = build_or_fail(c.patterns);
    EXPECT_EQ(all_matches(s, c.haystack), c.expected);
    EXPECT_EQ(all_matches(Reference(c.patterns), c.haystack), c.expected);
  }
}

TEST(SearcherTest, FindFromAnOffsetAndPastTheEnd) {
  Searcher s = build_or_fail({"code", "visual studio code"});
  std::string hay = "visual studio code";
  auto m = s.find(hay, 1);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->start, 14u);
  EXPECT_FALSE(s.find(hay, hay.size()));
  EXPECT_FALSE(s.find(hay, hay.size() + 5));
}

TEST(SearcherTest, DefaultAndEmptySearchersFindNothing) {
  Searcher none;
  EXPECT_FALSE(none.find("abc"));
  EXPECT_EQ(none.pattern_count(), 0u);
  Searcher empty = build_or_fail({"", ""});
  EXPECT_EQ(empty.pattern_count(), 0u);
  EXPECT_FALSE(empty.find("abc"));
  EXPECT_EQ(build_or_fail({"a", "a", "", "b"}).pattern_count(), 3u);
}

TEST(SearcherTest, CopiesShareOneAutomaton) {
  Searcher s = build_or_fail({"needle"});
  Searcher copy = s;
  EXPECT_EQ(copy.memory_usage(), s.memory_usage());
  EXPECT_EQ(all_matches(copy, "a needle, a NEEDLE"), (Spans{{2, 8}, {12, 18}}));
}

TEST(SearcherTest, RefusesPatternsBeyondTheSizeLimit) {
  std::string half(Searcher::kMaxPatternBytes / 2, 'q');
  EXPECT_FALSE(Searcher::build({half, half, "x"}).ok());
  EXPECT_TRUE(Searcher::build({"x", half.substr(0, 1000)}).ok());
}

// A long keyword over every byte value costs memory in proportion to its
// length, not to its length times the alphabet, and still matches.
TEST(SearcherTest, LongPatternCostsInProportionToItsLength) {
  std::mt19937 rng(5);
  std::string every_byte;
  for (int b = 1; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  std::string long_one(1 << 20, ' ');
  for (char& c : long_one) c = static_cast<char>(1 + rng() % 255);
  Searcher s = build_or_fail({every_byte, long_one, "zz"});
  EXPECT_LT(s.memory_usage(), 32 * long_one.size());
  const std::string hay = "zz " + long_one + " " + long_one.substr(0, 5000) + every_byte;
  EXPECT_EQ(all_matches(s, hay),
            (Spans{{0, 2}, {3, 3 + long_one.size()}, {hay.size() - 255, hay.size()}}));
}

// Random patterns and texts over small alphabets (so matches are frequent
// and overlap), random letter case, a sprinkle of bytes above 0x7f.
TEST(SearcherTest, RandomizedAgainstReference) {
  const std::vector<std::string> alphabets = {"ab", "abc", "aB\xe9", "abcd", "xyZ.\x80"};
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 rng(seed);
    const std::string& alphabet = alphabets[seed % alphabets.size()];
    auto pick = [&](size_t max_len, size_t min_len) {
      std::uniform_int_distribution<size_t> len(min_len, max_len);
      std::string out(len(rng), ' ');
      for (char& c : out) {
        c = alphabet[rng() % alphabet.size()];
        if (rng() % 3 == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      }
      return out;
    };
    std::vector<std::string> patterns(1 + rng() % 12);
    for (auto& p : patterns) p = pick(6, 0);
    Searcher s = build_or_fail(patterns);
    Reference ref(patterns);
    for (int t = 0; t < 20; ++t) {
      std::string hay = pick(60, 0);
      ASSERT_EQ(all_matches(s, hay), all_matches(ref, hay))
          << "seed " << seed << " haystack " << hay;
      size_t from = hay.empty() ? 0 : rng() % hay.size();
      auto a = s.find(hay, from);
      auto b = ref.find(hay, from);
      ASSERT_EQ(a.has_value(), b.has_value()) << "seed " << seed;
      if (a) {
        EXPECT_EQ(std::make_pair(a->start, a->end), std::make_pair(b->start, b->end));
      }
    }
  }
}

// Many patterns sharing prefixes and suffixes, long haystacks: exercises the
// prefilter's skipping, which only engages at the root state.
TEST(SearcherTest, RandomizedManyPatternsLongTexts) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    const std::string alphabet = seed % 2 ? "abcdefghij -" : "qQ zZ";
    auto pick = [&](size_t min_len, size_t max_len) {
      std::uniform_int_distribution<size_t> len(min_len, max_len);
      std::string out(len(rng), ' ');
      for (char& c : out) c = alphabet[rng() % alphabet.size()];
      return out;
    };
    std::vector<std::string> patterns(50 + rng() % 200);
    for (auto& p : patterns) p = pick(1, 8);
    Searcher s = build_or_fail(patterns);
    Reference ref(patterns);
    for (int t = 0; t < 5; ++t) {
      std::string hay = pick(200, 600);
      ASSERT_EQ(all_matches(s, hay), all_matches(ref, hay)) << "seed " << seed;
    }
  }
}

// Pattern sets whose matches can start with only one, two or three byte
// values (a digit; one letter in both cases; a letter and a punctuation
// mark) or with a handful of bytes rare in titles, so each of the
// prefilter's scanning strategies runs, over long texts where candidates
// fall at every offset of a 16-byte block.
TEST(SearcherTest, RandomizedPrefilterStrategies) {
  const std::vector<std::string> starts = {"7", "k", "k;", "7kq;"};
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    const std::string& first = starts[seed % starts.size()];
    const std::string tail = "k7;abK";
    std::vector<std::string> patterns(1 + rng() % 6);
    for (auto& p : patterns) {
      p = std::string(1, first[rng() % first.size()]);
      for (size_t n = rng() % 4; n > 0; --n) p.push_back(tail[rng() % tail.size()]);
    }
    Searcher s = build_or_fail(patterns);
    Reference ref(patterns);
    for (int t = 0; t < 10; ++t) {
      std::string hay(100 + rng() % 200, 'x');
      for (char& c : hay)
        if (rng() % 6 == 0) c = tail[rng() % tail.size()];
      ASSERT_EQ(all_matches(s, hay), all_matches(ref, hay)) << "seed " << seed << " " << hay;
    }
  }
}

// Catalogue-like sets: stems shared by many patterns, patterns nested in
// each other (prefixes, suffixes, inner pieces), case variants, bytes above
// 0x7f and long patterns; haystacks glued from pieces of patterns, noise and
// empty ones. Deep and rarely visited states take the automaton's sparse
// form, so both forms and the steps between them are exercised.
TEST(SearcherTest, RandomizedCatalogueLikeSets) {
  const std::string noise = "etaoin shrdlu-./:|0123456789\xc3\xa9\xe2\x80\x94\xff";
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    auto piece = [&](size_t min_len, size_t max_len) {
      std::string out(min_len + rng() % (max_len - min_len + 1), ' ');
      for (char& c : out) c = noise[rng() % noise.size()];
      return out;
    };
    auto vary_case = [&](std::string text) {
      for (char& c : text)
        if (c >= 'a' && c <= 'z' && rng() % 3 == 0) c = static_cast<char>(c - 32);
      return text;
    };
    std::vector<std::string> stems(3 + rng() % 6);
    for (auto& stem : stems) stem = piece(1, 6);
    std::vector<std::string> patterns;
    for (size_t k = 20 + rng() % 80; k > 0; --k) {
      std::string p = stems[rng() % stems.size()] + piece(0, rng() % 8 == 0 ? 120 : 10);
      switch (rng() % 4) {
        case 0: patterns.push_back(p.substr(0, 1 + rng() % p.size())); break;  // a prefix
        case 1: patterns.push_back(p.substr(rng() % p.size())); break;         // a suffix
        case 2: patterns.push_back(p.substr(rng() % p.size(), 3)); break;      // an inner piece
        default: break;
      }
      patterns.push_back(vary_case(p));
    }
    Searcher s = build_or_fail(patterns);
    Reference ref(patterns);
    for (int t = 0; t < 12; ++t) {
      std::string hay;
      for (size_t k = rng() % 12; k > 0; --k) {
        const std::string& p = patterns[rng() % patterns.size()];
        hay += rng() % 4 ? vary_case(p.substr(0, p.size() - rng() % (p.size() / 2 + 1))) : piece(1, 8);
      }
      ASSERT_EQ(all_matches(s, hay), all_matches(ref, hay)) << "seed " << seed << " " << hay;
    }
  }
}

// Thousands of patterns over the most frequent title bytes, with every
// other byte value used too: more dense rows than 16-bit ids can address,
// so the searcher takes 32-bit ones.
TEST(SearcherTest, RandomizedManyPatternsWithWideIds) {
  std::mt19937 rng(9);
  const std::string common = "etaoinshr ";
  std::vector<std::string> patterns;
  std::string rare;
  for (int b = 0x80; b < 0xc0; ++b) rare.push_back(static_cast<char>(b));
  patterns.push_back(rare);
  for (int k = 0; k < 6000; ++k) {
    std::string p(2 + rng() % 6, ' ');
    for (char& c : p) c = common[rng() % common.size()];
    if (rng() % 10 == 0) p.push_back(rare[rng() % rare.size()]);
    patterns.push_back(p);
  }
  Searcher s = build_or_fail(patterns);
  Reference ref(patterns);
  for (int t = 0; t < 6; ++t) {
    std::string hay(300 + rng() % 300, ' ');
    for (char& c : hay) c = rng() % 20 ? common[rng() % common.size()] : rare[rng() % rare.size()];
    ASSERT_EQ(all_matches(s, hay), all_matches(ref, hay)) << "haystack " << t;
  }
}

}  // namespace
}  // namespace tamolu::matcher
