// Throughput of the keyword searcher on window samples (title, url and
// executable name, about 100 bytes each), with the seeded catalogue's
// keywords and with 10,000 synthetic ones, next to a naive find() loop and
// Hyperscan on the same patterns and texts.
//
// Hyperscan (HS_FLAG_CASELESS | HS_FLAG_SOM_LEFTMOST) reports every match of
// every pattern, overlapping ones included, so its match count is larger:
// it answers a different question, at its own speed.
//
// File mode:
//   matcher_bench --patterns FILE --haystacks FILE [--no-hyperscan]
// one pattern / haystack per line; prints matches found, MB/s, ns/haystack
// (wall and CPU time), a checksum of the matches that
// bench/aho_corasick_peer (the Rust aho-corasick crate on the same files)
// prints too, then Hyperscan's figures on the same files.
//   matcher_bench --write-sets DIR
// writes the seeded catalogue's keywords, 10,000 synthetic keywords and
// 100,000 window texts there, for the file mode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <time.h>

#include "db/database.h"
#include "db/migrations.h"
#include "matcher/matcher.h"
#include "search/searcher.h"

#if defined(TAMOLU_HAVE_HYPERSCAN)
#include <hs.h>
#endif

namespace {

using namespace tamolu;
using matcher::Searcher;

struct Sample {
  std::optional<std::string> title, url, exe, bundle;
  size_t bytes() const {
    return (title ? title->size() : 0) + (url ? url->size() : 0) + (exe ? exe->size() : 0);
  }
};

struct Catalogue {
  std::vector<std::string> all, title, url, exe;
  matcher::KeywordMap entries;
};

// The enabled keywords of a freshly migrated database.
const Catalogue& seeded() {
  static const Catalogue c = [] {
    Catalogue c;
    auto conn = db::Connection::open(":memory:");
    auto list = db::build_migration_list(db::embedded_migrations());
    if (!conn || !list || !db::prepare_database(*conn, *list)) {
      std::fprintf(stderr, "could not migrate a database\n");
      std::exit(1);
    }
    auto s = db::query_each(
        *conn,
        "SELECT id, keyword, is_productive, check_in_url, check_in_title, check_in_executable_name "
        "FROM keywords WHERE is_disabled = 0",
        [&](db::Statement& row) -> Status {
          matcher::KeywordEntry e;
          TRY_ASSIGN(e.id, row.get_int64(0));
          TRY_ASSIGN(std::string k, row.get_text(1));
          TRY_ASSIGN(e.is_productive, row.get_opt_bool(2));
          TRY_ASSIGN(bool u, row.get_bool(3));
          TRY_ASSIGN(bool t, row.get_bool(4));
          TRY_ASSIGN(bool x, row.get_bool(5));
          std::string key = matcher::fold_ascii(k);
          c.all.push_back(key);
          if (u) c.url.push_back(key);
          if (t) c.title.push_back(key);
          if (x) c.exe.push_back(key);
          c.entries[key] = e;
          return {};
        });
    if (!s) std::exit(1);
    return c;
  }();
  return c;
}

const std::vector<Sample>& samples();

// Random words, and one in fifty cut out of the sample texts so that some
// of them match.
const Catalogue& synthetic(size_t n) {
  static const Catalogue c = [n] {
    Catalogue c;
    std::mt19937 rng(42);
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789.-";
    const auto& texts = samples();
    while (c.all.size() < n) {
      std::string k(4 + rng() % 9, ' ');
      if (rng() % 50 == 0) {
        const std::string& text = *texts[rng() % texts.size()].title;
        k = matcher::fold_ascii(text.substr(rng() % (text.size() - k.size()), k.size()));
      } else {
        for (char& ch : k) ch = letters[rng() % 26 + (rng() % 8 == 0 ? rng() % 12 : 0)];
      }
      if (c.entries.count(k)) continue;
      c.all.push_back(k);
      c.title.push_back(k);
      c.url.push_back(k);
      c.exe.push_back(k);
      matcher::KeywordEntry e;
      e.id = static_cast<int64_t>(c.all.size());
      c.entries[k] = e;
    }
    return c;
  }();
  return c;
}

// Window samples as a desktop produces them.
const std::vector<Sample>& samples() {
  static const std::vector<Sample> out = [] {
    std::mt19937 rng(7);
    const std::vector<std::string> apps = {
        "main.cpp - tamolu - Visual Studio Code", "Inbox (3) - someone@example.com - Mail",
        "Pull request #1234 · org/repo · GitHub — Mozilla Firefox", "Meeting notes - Notion",
        "YouTube - Google Chrome", "Terminal - bash - 80x24", "Spotify Premium",
        "Untitled document - Google Docs", "Slack | general | Team", "Figma - Design system v3",
        "README.md — Documents", "Stack Overflow - Where Developers Learn, Share, & Build Careers"};
    const std::vector<std::string> urls = {"https://github.com/org/repo/pull/1234",
                                           "https://mail.example.com/u/0/#inbox",
                                           "https://www.youtube.com/watch?v=dQw4w9WgXcQ",
                                           "https://docs.google.com/document/d/1x2y3z/edit",
                                           "https://stackoverflow.com/questions/123/why"};
    const std::vector<std::string> exes = {"/usr/share/code/code", "/usr/lib/firefox/firefox",
                                           "/opt/google/chrome/chrome", "/usr/bin/gnome-terminal",
                                           "/snap/spotify/current/usr/share/spotify/spotify",
                                           "/usr/bin/nautilus", "/opt/Slack/slack"};
    std::vector<Sample> out;
    for (int i = 0; i < 4096; ++i) {
      Sample s;
      s.title = apps[rng() % apps.size()];
      if (rng() % 2) s.url = urls[rng() % urls.size()];
      s.exe = exes[rng() % exes.size()];
      out.push_back(std::move(s));
    }
    return out;
  }();
  return out;
}

size_t total_bytes(const std::vector<Sample>& ss) {
  size_t n = 0;
  for (const auto& s : ss) n += s.bytes();
  return n;
}

Searcher build(const std::vector<std::string>& p) {
  auto s = Searcher::build(p);
  if (!s) {
    std::fprintf(stderr, "%s\n", s.error_text().c_str());
    std::exit(1);
  }
  return *s;
}

size_t count_ours(const Searcher& s, const std::string& hay) {
  size_t n = 0, from = 0;
  while (auto m = s.find(hay, from)) {
    ++n;
    from = m->end;
  }
  return n;
}

void report(benchmark::State& state, size_t bytes_per_pass, size_t samples_per_pass, size_t matches) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes_per_pass));
  // Seconds per sample (printed with an SI prefix: "250n" is 250 ns).
  state.counters["per_sample"] = benchmark::Counter(
      static_cast<double>(samples_per_pass), benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
  state.counters["matches"] = static_cast<double>(matches);
}

const Catalogue& catalogue(int which) { return which == 0 ? seeded() : synthetic(10000); }

// All matches of all keywords in each of the three texts, one searcher.
void BM_Ours_AllMatches(benchmark::State& state) {
  const Catalogue& c = catalogue(static_cast<int>(state.range(0)));
  Searcher s = build(c.all);
  const auto& ss = samples();
  size_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (const auto& x : ss) {
      matches += count_ours(s, *x.title) + count_ours(s, *x.exe);
      if (x.url) matches += count_ours(s, *x.url);
    }
    benchmark::DoNotOptimize(matches);
  }
  report(state, total_bytes(ss), ss.size(), matches);
}

// The tracker's whole classification of a sample: three searchers, the map
// lookups and the choice rule.
void BM_Ours_Classify(benchmark::State& state) {
  const Catalogue& c = catalogue(static_cast<int>(state.range(0)));
  Searcher title = build(c.title), url = build(c.url), exe = build(c.exe);
  const auto& ss = samples();
  size_t chosen = 0;
  for (auto _ : state) {
    chosen = 0;
    for (const auto& x : ss) {
      const std::array<matcher::Haystack, 4> h = {
          {{&x.title, &title}, {&x.url, &url}, {&x.exe, &exe}, {&x.bundle, &exe}}};
      chosen += matcher::choose_keyword_entry(h, c.entries) != nullptr;
    }
    benchmark::DoNotOptimize(chosen);
  }
  report(state, total_bytes(ss), ss.size(), chosen);
}

// Every pattern looked for with std::string::find in the lower-cased text.
void BM_Naive_Find(benchmark::State& state) {
  const Catalogue& c = catalogue(static_cast<int>(state.range(0)));
  const auto& ss = samples();
  size_t matches = 0;
  std::string folded;
  auto count = [&](const std::string& hay) {
    folded = matcher::fold_ascii(hay);
    size_t n = 0;
    for (const auto& p : c.all)
      for (size_t at = folded.find(p); at != std::string::npos; at = folded.find(p, at + p.size())) ++n;
    return n;
  };
  for (auto _ : state) {
    matches = 0;
    for (const auto& x : ss) {
      matches += count(*x.title) + count(*x.exe);
      if (x.url) matches += count(*x.url);
    }
    benchmark::DoNotOptimize(matches);
  }
  report(state, total_bytes(ss), ss.size(), matches);
}

#if defined(TAMOLU_HAVE_HYPERSCAN)
void BM_Hyperscan(benchmark::State& state) {
  const Catalogue& c = catalogue(static_cast<int>(state.range(0)));
  std::vector<const char*> exprs;
  std::vector<size_t> lens;
  std::vector<unsigned> flags, ids;
  for (size_t i = 0; i < c.all.size(); ++i) {
    exprs.push_back(c.all[i].c_str());
    lens.push_back(c.all[i].size());
    flags.push_back(HS_FLAG_CASELESS | HS_FLAG_SOM_LEFTMOST);
    ids.push_back(static_cast<unsigned>(i));
  }
  hs_database_t* db = nullptr;
  hs_compile_error_t* err = nullptr;
  if (hs_compile_lit_multi(exprs.data(), flags.data(), ids.data(), lens.data(),
                           static_cast<unsigned>(exprs.size()), HS_MODE_BLOCK, nullptr, &db,
                           &err) != HS_SUCCESS) {
    state.SkipWithError(err ? err->message : "hyperscan compile failed");
    hs_free_compile_error(err);
    return;
  }
  hs_scratch_t* scratch = nullptr;
  hs_alloc_scratch(db, &scratch);
  const auto& ss = samples();
  size_t matches = 0;
  auto on_match = [](unsigned, unsigned long long, unsigned long long, unsigned, void* ctx) -> int {
    ++*static_cast<size_t*>(ctx);
    return 0;
  };
  auto scan = [&](const std::string& hay) {
    hs_scan(db, hay.data(), static_cast<unsigned>(hay.size()), 0, scratch, on_match, &matches);
  };
  for (auto _ : state) {
    matches = 0;
    for (const auto& x : ss) {
      scan(*x.title);
      scan(*x.exe);
      if (x.url) scan(*x.url);
    }
    benchmark::DoNotOptimize(matches);
  }
  report(state, total_bytes(ss), ss.size(), matches);
  hs_free_scratch(scratch);
  hs_free_database(db);
}
BENCHMARK(BM_Hyperscan)->ArgName("synthetic10k")->Arg(0)->Arg(1);
#endif

BENCHMARK(BM_Ours_AllMatches)->ArgName("synthetic10k")->Arg(0)->Arg(1);
BENCHMARK(BM_Ours_Classify)->ArgName("synthetic10k")->Arg(0)->Arg(1);
BENCHMARK(BM_Naive_Find)->ArgName("synthetic10k")->Arg(0)->Arg(1);

std::vector<std::string> read_lines(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    std::exit(2);
  }
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
  }
  return out;
}

// Window texts as a desktop produces them, for the file mode: titles of
// many programs with varied words (some capitalised, some non-ASCII),
// browser addresses and executable paths, in the shares a day of sampling
// gives (every sample has a title and an executable, about half an address).
std::vector<std::string> realistic_haystacks(size_t n) {
  std::mt19937 rng(11);
  auto pick = [&](const std::vector<std::string>& v) -> const std::string& {
    return v[rng() % v.size()];
  };
  const std::vector<std::string> words = {
      "report", "budget", "meeting", "notes", "draft", "final", "review", "plan", "weekly",
      "quarterly", "design", "proposal", "invoice", "summary", "update", "release", "roadmap",
      "interview", "onboarding", "migration", "parser", "server", "client", "database", "index",
      "cache", "layout", "theme", "settings", "profile", "account", "login", "search", "results",
      "question", "answer", "error", "warning", "crash", "fix", "bug", "feature", "test", "build",
      "deploy", "pipeline", "docker", "kubernetes", "python", "rust", "golang", "javascript",
      "typescript", "react", "svelte", "linux", "kernel", "driver", "network", "security", "privacy",
      "music", "video", "podcast", "live", "stream", "trailer", "recipe", "travel", "weather", "news",
      "football", "election", "market", "stocks", "crypto", "learning", "tutorial", "course",
      "lecture", "chapter", "thesis", "paper", "Café", "Müller", "Straße", "naïve", "日本語",
      "Привет", "😀", "Ärger", "señor", "façade"};
  const std::vector<std::string> exts = {"cpp", "h", "py", "rs", "ts", "js", "md", "json", "txt",
                                         "svelte", "toml", "yaml", "sql", "sh", "html", "css"};
  const std::vector<std::string> people = {"Anna Schmidt", "john.doe", "Maria Garcia", "Li Wei",
                                           "Olivia", "Noah Brown", "team-lead", "Zoë Dupont"};
  const std::vector<std::string> domains = {
      "github.com", "gitlab.com", "stackoverflow.com", "www.youtube.com", "mail.google.com",
      "docs.google.com", "drive.google.com", "www.reddit.com", "news.ycombinator.com",
      "en.wikipedia.org", "twitter.com", "www.facebook.com", "www.linkedin.com", "app.slack.com",
      "www.notion.so", "www.figma.com", "open.spotify.com", "www.netflix.com", "www.amazon.de",
      "developer.mozilla.org", "docs.python.org", "crates.io", "www.bbc.co.uk", "outlook.office.com",
      "calendar.google.com", "chat.openai.com", "www.twitch.tv", "medium.com", "localhost:5173"};
  const std::vector<std::string> exes = {
      "/usr/share/code/code", "/usr/lib/firefox/firefox", "/opt/google/chrome/chrome",
      "/usr/bin/gnome-terminal-server", "/snap/spotify/current/usr/share/spotify/spotify",
      "/usr/bin/nautilus", "/opt/Slack/slack", "/usr/lib/libreoffice/program/soffice.bin",
      "/usr/bin/thunderbird", "/opt/zoom/zoom", "/usr/bin/gedit", "/usr/bin/evince",
      "/app/bin/telegram-desktop", "/usr/bin/kitty", "/opt/jetbrains/clion/bin/clion",
      "/usr/lib/signal-desktop/signal-desktop", "/opt/discord/Discord", "/usr/bin/vlc",
      "/usr/bin/gimp-2.10", "/home/user/.local/share/Steam/ubuntu12_32/steam", "/usr/bin/emacs",
      "/usr/bin/obs", "/usr/bin/inkscape", "/opt/Obsidian/obsidian", "/usr/bin/keepassxc"};
  auto phrase = [&](size_t lo, size_t hi) {
    std::string out;
    for (size_t k = lo + rng() % (hi - lo + 1); k > 0; --k) {
      std::string w = pick(words);
      if (rng() % 4 == 0 && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 32);
      if (!out.empty()) out += ' ';
      out += w;
    }
    return out;
  };
  auto number = [&](unsigned mod) { return std::to_string(rng() % mod); };
  auto title = [&]() -> std::string {
    switch (rng() % 16) {
      case 0:
      case 1:
        return pick(words) + "_" + pick(words) + "." + pick(exts) + " - " + pick(words) +
               " - Visual Studio Code";
      case 2:
        return phrase(2, 6) + " - YouTube — Mozilla Firefox";
      case 3:
        return phrase(3, 8) + " · Issue #" + number(20000) + " · " + pick(words) + "/" +
               pick(words) + " · GitHub - Google Chrome";
      case 4:
        return "Inbox (" + number(300) + ") - " + pick(people) + " - Gmail - Google Chrome";
      case 5:
        return phrase(2, 5) + " - " + pick(people) + " - Mail - Thunderbird";
      case 6:
        return "user@laptop: ~/src/" + pick(words) + "/" + pick(words);
      case 7:
        return "#" + pick(words) + " | " + pick(words) + " - Slack";
      case 8:
        return phrase(1, 4) + " - Google Docs";
      case 9:
        return phrase(1, 3) + ".odt - LibreOffice Writer";
      case 10:
        return phrase(3, 9) + " - Stack Overflow — Mozilla Firefox";
      case 11:
        return pick(people) + " - " + phrase(1, 3) + " - Spotify";
      case 12:
        return "Zoom Meeting " + number(100000000);
      case 13:
        return phrase(2, 7) + " - Wikipedia — Mozilla Firefox";
      case 14:
        return pick(words) + ".pdf — " + pick(words);
      default:
        return phrase(1, 10);
    }
  };
  auto url = [&] {
    std::string out = (rng() % 10 ? "https://" : "http://") + pick(domains);
    for (size_t k = rng() % 5; k > 0; --k) out += "/" + (rng() % 3 ? pick(words) : number(99999));
    if (rng() % 3 == 0) out += "?q=" + pick(words) + "+" + pick(words) + "&page=" + number(20);
    return out;
  };
  std::vector<std::string> out;
  while (out.size() < n) {
    out.push_back(title());
    if (out.size() < n && rng() % 2) out.push_back(url());
    if (out.size() < n) out.push_back(pick(exes));
  }
  return out;
}

// Writes the pattern and haystack files the file mode reads: the seeded
// catalogue's keywords, 10,000 synthetic ones and 100,000 window texts.
int write_sets(const std::string& dir) {
  auto write = [&](const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary);
    for (const auto& l : lines) out << l << '\n';
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(2);
    }
    std::printf("wrote %s (%zu lines)\n", path.c_str(), lines.size());
  };
  write("seeded_patterns.txt", seeded().all);
  write("synthetic10k_patterns.txt", synthetic(10000).all);
  write("haystacks.txt", realistic_haystacks(100000));
  return 0;
}

#if defined(TAMOLU_HAVE_HYPERSCAN)
// Hyperscan over the same files, as a yardstick: it reports every match of
// every pattern (overlapping ones included), so its count differs.
void file_mode_hyperscan(const std::vector<std::string>& patterns,
                         const std::vector<std::string>& haystacks, size_t bytes) {
  std::vector<const char*> exprs;
  std::vector<size_t> lens;
  std::vector<unsigned> flags, ids;
  for (size_t i = 0; i < patterns.size(); ++i) {
    if (patterns[i].empty()) continue;
    exprs.push_back(patterns[i].c_str());
    lens.push_back(patterns[i].size());
    flags.push_back(HS_FLAG_CASELESS | HS_FLAG_SOM_LEFTMOST);
    ids.push_back(static_cast<unsigned>(i));
  }
  hs_database_t* db = nullptr;
  hs_compile_error_t* err = nullptr;
  if (exprs.empty() ||
      hs_compile_lit_multi(exprs.data(), flags.data(), ids.data(), lens.data(),
                           static_cast<unsigned>(exprs.size()), HS_MODE_BLOCK, nullptr, &db,
                           &err) != HS_SUCCESS) {
    std::printf("hyperscan: not compiled (%s)\n", err ? err->message : "no patterns");
    hs_free_compile_error(err);
    return;
  }
  hs_scratch_t* scratch = nullptr;
  hs_alloc_scratch(db, &scratch);
  size_t db_size = 0;
  hs_database_size(db, &db_size);
  auto on_match = [](unsigned, unsigned long long, unsigned long long, unsigned, void* ctx) -> int {
    ++*static_cast<size_t*>(ctx);
    return 0;
  };
  size_t matches = 0, passes = 0;
  auto start = std::chrono::steady_clock::now();
  std::chrono::duration<double> elapsed{};
  do {
    matches = 0;
    for (const auto& h : haystacks)
      hs_scan(db, h.data(), static_cast<unsigned>(h.size()), 0, scratch, on_match, &matches);
    ++passes;
    elapsed = std::chrono::steady_clock::now() - start;
  } while (elapsed.count() < 0.5 && !haystacks.empty());
  const double secs = elapsed.count();
  std::printf("hyperscan: %zu bytes of database, %zu matches (all, overlapping)\n", db_size,
              matches);
  if (!haystacks.empty() && secs > 0)
    std::printf("hyperscan: %.1f MB/s, %.1f ns per haystack\n",
                static_cast<double>(bytes * passes) / secs / 1e6,
                secs * 1e9 / static_cast<double>(haystacks.size() * passes));
  hs_free_scratch(scratch);
  hs_free_database(db);
}
#endif

// CPU time of this thread: time spent waiting for a core on a shared
// machine is not counted against the scan.
std::chrono::duration<double> thread_cpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::duration<double>(static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9);
}

// The same figures bench/aho_corasick_peer prints for its passes: the
// matches, the sum of their pattern ids (a pattern's line number; the first
// of equal patterns, after folding) and the sum of their starts. Equal sums
// mean both found the same matches.
void print_checksum(const Searcher& s, const std::vector<std::string>& patterns,
                    const std::vector<std::string>& haystacks) {
  std::unordered_map<std::string, size_t> id_of;
  for (size_t i = 0; i < patterns.size(); ++i) id_of.emplace(matcher::fold_ascii(patterns[i]), i);
  size_t matches = 0, id_sum = 0, start_sum = 0;
  for (const auto& h : haystacks) {
    size_t from = 0;
    while (auto m = s.find(h, from)) {
      ++matches;
      id_sum += id_of.at(matcher::fold_ascii(std::string_view(h).substr(m->start, m->end - m->start)));
      start_sum += m->start;
      from = m->end;
    }
  }
  std::printf("checksum: %zu matches, pattern id sum %zu, start sum %zu\n", matches, id_sum,
              start_sum);
}

int file_mode(const char* patterns_path, const char* haystacks_path, bool no_hyperscan) {
  const auto patterns = read_lines(patterns_path);
  const auto haystacks = read_lines(haystacks_path);
  auto built_at = std::chrono::steady_clock::now();
  Searcher s = build(patterns);
  auto built = std::chrono::steady_clock::now() - built_at;
  size_t bytes = 0;
  for (const auto& h : haystacks) bytes += h.size();
  size_t matches = 0, passes = 0;
  auto start = std::chrono::steady_clock::now();
  const auto cpu_start = thread_cpu();
  std::chrono::duration<double> elapsed{};
  do {
    matches = 0;
    for (const auto& h : haystacks) matches += count_ours(s, h);
    ++passes;
    elapsed = std::chrono::steady_clock::now() - start;
  } while (elapsed.count() < 0.5 && !haystacks.empty());
  const double secs = elapsed.count();
  const double cpu = (thread_cpu() - cpu_start).count();
  std::printf("patterns: %zu (%zu bytes of automaton, built in %.1f ms)\n", s.pattern_count(),
              s.memory_usage(), std::chrono::duration<double, std::milli>(built).count());
  std::printf("haystacks: %zu (%zu bytes)\n", haystacks.size(), bytes);
  std::printf("matches found: %zu\n", matches);
  if (!haystacks.empty() && secs > 0) {
    std::printf("throughput: %.1f MB/s\n", static_cast<double>(bytes * passes) / secs / 1e6);
    std::printf("per haystack: %.1f ns\n", secs * 1e9 / static_cast<double>(haystacks.size() * passes));
    std::printf("CPU per haystack: %.1f ns\n", cpu * 1e9 / static_cast<double>(haystacks.size() * passes));
  }
  print_checksum(s, patterns, haystacks);
#if defined(TAMOLU_HAVE_HYPERSCAN)
  if (!no_hyperscan) file_mode_hyperscan(patterns, haystacks, bytes);
#else
  (void)no_hyperscan;
#endif
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* patterns = nullptr;
  const char* haystacks = nullptr;
  bool no_hyperscan = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-hyperscan") == 0) no_hyperscan = true;
    if (i + 1 >= argc) continue;
    if (std::strcmp(argv[i], "--patterns") == 0) patterns = argv[i + 1];
    if (std::strcmp(argv[i], "--haystacks") == 0) haystacks = argv[i + 1];
    if (std::strcmp(argv[i], "--write-sets") == 0) return write_sets(argv[i + 1]);
  }
  if (patterns || haystacks) {
    if (!patterns || !haystacks) {
      std::fprintf(stderr, "usage: %s --patterns FILE --haystacks FILE\n", argv[0]);
      return 2;
    }
    return file_mode(patterns, haystacks, no_hyperscan);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
