#include "matcher/matcher.h"

#include <mutex>

#include "app/app.h"

namespace tamolu::matcher {

namespace {

struct Loaded {
  KeywordMap entries;
  std::vector<std::string> url, title, executable;
};

Result<Loaded> load_keywords(db::Connection& conn) {
  Loaded out;
  auto categories = conn.prepare(
      "SELECT category_id, categories.name FROM category_keywords INNER JOIN categories ON "
      "categories.id = category_keywords.category_id WHERE keyword_id = ?;");
  if (!categories) return categories.error();
  auto status = db::query_each(
      conn,
      "SELECT id, keyword, is_productive, check_in_url, check_in_title, check_in_executable_name "
      "FROM keywords WHERE is_disabled = 0;",
      [&](db::Statement& row) -> Status {
        KeywordEntry entry;
        TRY_ASSIGN(entry.id, row.get_int64(0));
        std::string keyword;
        TRY_ASSIGN(keyword, row.get_text(1));
        TRY_ASSIGN(entry.is_productive, row.get_opt_bool(2));
        bool in_url, in_title, in_exe;
        TRY_ASSIGN(in_url, row.get_bool(3));
        TRY_ASSIGN(in_title, row.get_bool(4));
        TRY_ASSIGN(in_exe, row.get_bool(5));

        TRY(categories->reset());
        TRY(categories->bind(1, entry.id));
        for (;;) {
          auto step = categories->step();
          if (!step) return step.error();
          if (*step == db::StepResult::kDone) break;
          int64_t id;
          std::string name;
          TRY_ASSIGN(id, categories->get_int64(0));
          TRY_ASSIGN(name, categories->get_text(1));
          entry.categories.emplace_back(id, std::move(name));
        }

        std::string key = fold_ascii(keyword);
        if (in_url) out.url.push_back(key);
        if (in_title) out.title.push_back(key);
        if (in_exe) out.executable.push_back(key);
        out.entries.insert_or_assign(std::move(key), std::move(entry));
        return {};
      });
  if (!status) return status.error();
  return out;
}

}  // namespace

Status rebuild_matcher(App& app) {
  AppState& state = *app.state;
  // One rebuild at a time, so one that loaded earlier never installs over
  // one that loaded later. No caller holds the connection lock here (this
  // takes it), so waiting for this lock first cannot deadlock. Never
  // destroyed: a thread still rebuilding at exit finds it intact.
  static std::mutex* const rebuilding = new std::mutex;
  std::lock_guard<std::mutex> one(*rebuilding);
  Loaded loaded;
  {
    auto conn = state.connection.lock();
    TRY_ASSIGN(loaded, load_keywords(*conn));
  }
  // The searchers are built with no lock held: at a large catalogue that is
  // most of the rebuild, and the tracker and the commands need the
  // connection meanwhile.
  TRY_ASSIGN(Searcher url, Searcher::build(loaded.url));
  TRY_ASSIGN(Searcher title, Searcher::build(loaded.title));
  TRY_ASSIGN(Searcher executable, Searcher::build(loaded.executable));

  auto url_lock = state.url_matcher.write();
  auto title_lock = state.title_matcher.write();
  auto exe_lock = state.executable_matcher.write();
  auto map_lock = state.keyword_entries.write();
  *url_lock = std::move(url);
  *title_lock = std::move(title);
  *exe_lock = std::move(executable);
  *map_lock = std::move(loaded.entries);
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
