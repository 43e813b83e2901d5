#include "matcher/matcher.h"

#include <mutex>
#include <optional>

#include "app/app.h"

namespace tamolu::matcher {

namespace {

struct Loaded {
  KeywordMap entries;
  std::vector<std::string> url, title, executable;
};

// The enabled keywords after id ?1, at most ?2 of them, each with its
// categories, in one statement (a look-up per keyword is a statement step
// per keyword); a keyword without categories gives one row of NULLs.
constexpr const char* kKeywordPageSql =
    "SELECT k.id, k.keyword, k.is_productive, k.check_in_url, k.check_in_title, "
    "k.check_in_executable_name, ck.category_id, c.name "
    "FROM (SELECT id, keyword, is_productive, check_in_url, check_in_title, check_in_executable_name "
    "FROM keywords WHERE is_disabled = 0 AND id > ?1 ORDER BY id LIMIT ?2) AS k "
    "LEFT JOIN category_keywords AS ck ON ck.keyword_id = k.id "
    "LEFT JOIN categories AS c ON c.id = ck.category_id "
    "ORDER BY k.id;";

// Keywords read per hold of the connection lock: a few milliseconds.
constexpr int64_t kKeywordPage = 5000;

struct LoadedKeyword {
  std::string key;
  bool in_url = false, in_title = false, in_exe = false;
  KeywordEntry entry;
};

// Adds one page of keywords after `after` to `out`; answers the last id
// read, or nothing when there were none.
Result<std::optional<int64_t>> load_keyword_page(db::Connection& conn, int64_t after, Loaded& out) {
  std::vector<LoadedKeyword> page;
  auto status = db::query_each(
      conn, kKeywordPageSql,
      [&](db::Statement& row) -> Status {
        TRY_ASSIGN(int64_t id, row.get_int64(0));
        if (page.empty() || page.back().entry.id != id) {
          LoadedKeyword k;
          k.entry.id = id;
          std::string keyword;
          TRY_ASSIGN(keyword, row.get_text(1));
          TRY_ASSIGN(k.entry.is_productive, row.get_opt_bool(2));
          TRY_ASSIGN(k.in_url, row.get_bool(3));
          TRY_ASSIGN(k.in_title, row.get_bool(4));
          TRY_ASSIGN(k.in_exe, row.get_bool(5));
          k.key = fold_ascii(keyword);
          page.push_back(std::move(k));
        }
        if (!row.is_null(6) && !row.is_null(7)) {
          int64_t category_id;
          std::string name;
          TRY_ASSIGN(category_id, row.get_int64(6));
          TRY_ASSIGN(name, row.get_text(7));
          page.back().entry.categories.emplace_back(category_id, std::move(name));
        }
        return {};
      },
      after, kKeywordPage);
  if (!status) return status.error();
  if (page.empty()) return std::optional<int64_t>();
  int64_t last = page.back().entry.id;
  for (auto& k : page) {
    if (k.in_url) out.url.push_back(k.key);
    if (k.in_title) out.title.push_back(k.key);
    if (k.in_exe) out.executable.push_back(k.key);
    out.entries.insert_or_assign(std::move(k.key), std::move(k.entry));
  }
  return std::optional<int64_t>(last);
}

Result<BuiltMatcher> build_searchers(Loaded loaded) {
  TRY_ASSIGN(Searcher url, Searcher::build(loaded.url));
  TRY_ASSIGN(Searcher title, Searcher::build(loaded.title));
  TRY_ASSIGN(Searcher executable, Searcher::build(loaded.executable));
  return BuiltMatcher{std::move(loaded.entries), std::move(url), std::move(title),
                      std::move(executable)};
}

}  // namespace

std::mutex& rebuild_lock() {
  // Never destroyed: a thread still rebuilding at exit finds it intact.
  static std::mutex* const rebuilding = new std::mutex;
  return *rebuilding;
}

Result<BuiltMatcher> build_matcher(db::Connection& conn) {
  Loaded loaded;
  for (int64_t after = 0;;) {
    TRY_ASSIGN(std::optional<int64_t> last, load_keyword_page(conn, after, loaded));
    if (!last) break;
    after = *last;
  }
  return build_searchers(std::move(loaded));
}

void install_matcher(AppState& state, BuiltMatcher built) {
  auto url_lock = state.url_matcher.write();
  auto title_lock = state.title_matcher.write();
  auto exe_lock = state.executable_matcher.write();
  auto map_lock = state.keyword_entries.write();
  *url_lock = std::move(built.url);
  *title_lock = std::move(built.title);
  *exe_lock = std::move(built.executable);
  *map_lock = std::move(built.entries);
}

Status rebuild_matcher(App& app) {
  AppState& state = *app.state;
  // One rebuild at a time, so one that loaded earlier never installs over
  // one that loaded later. No caller holds the connection lock here (this
  // takes it), so waiting for this lock first cannot deadlock.
  std::lock_guard<std::mutex> one(rebuild_lock());
  // Read a page at a time, the connection free between pages, so a large
  // catalogue never keeps the tracker or a command waiting for long. A
  // keyword changed meanwhile is read either way; its change makes a
  // rebuild of its own, which waits for this one and reads it anew.
  Loaded loaded;
  for (int64_t after = 0;;) {
    std::optional<int64_t> last;
    {
      auto conn = state.connection.lock();
      TRY_ASSIGN(last, load_keyword_page(*conn, after, loaded));
    }
    if (!last) break;
    after = *last;
  }
  // The searchers are built with no lock held: at a large catalogue that is
  // most of the rebuild, and the tracker and the commands need the
  // connection meanwhile.
  TRY_ASSIGN(BuiltMatcher built, build_searchers(std::move(loaded)));
  install_matcher(state, std::move(built));
  return {};
}

std::optional<KeywordEntry> choose_keyword(const std::vector<Haystack>& haystacks,
                                           const KeywordMap& entries, const HitHook& on_hit) {
  if (const KeywordEntry* chosen = choose_keyword_entry(haystacks, entries, on_hit)) return *chosen;
  return std::nullopt;
}

const KeywordEntry* choose_keyword_entry(std::span<const Haystack> haystacks,
                                         const KeywordMap& entries, const HitHook& on_hit) {
  const KeywordEntry* chosen = nullptr;
  for (const auto& h : haystacks) {
    if (!h.text || !h.text->has_value()) continue;
    const std::string& text = **h.text;
    size_t from = 0;
    while (auto m = h.searcher->find(text, from)) {
      from = m->end;
      auto it = entries.find(fold_ascii(std::string_view(text).substr(m->start, m->end - m->start)));
      if (it == entries.end()) break;
      const KeywordEntry& entry = it->second;
      if (on_hit) on_hit(entry);
      if (entry.is_productive == true) return &entry;
      if (!chosen) chosen = &entry;
    }
  }
  return chosen;
}

}  // namespace tamolu::matcher
