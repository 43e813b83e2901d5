#include "data_collection/keyword_sync.h"

#include <algorithm>
#include <thread>
#include <unordered_map>

#include "app/app.h"
#include "base/keyword_text.h"
#include "base/panic.h"
#include "matcher/matcher.h"

namespace tamolu::data_collection {

namespace {

constexpr const char* kCategoryMapSql =
    "SELECT\nid,\nname\nFROM categories\nWHERE id > 1;";
constexpr const char* kImportKeywordSql =
    "INSERT INTO keywords(\nkeyword,\nis_productive,\ncheck_in_title,\ncheck_in_url,\n"
    "check_in_executable_name\n)\nVALUES (?1, ?2, ?3, ?4, ?5);";
constexpr const char* kCreateCategorySql = "INSERT INTO categories(name) VALUES(?1);";
constexpr const char* kLinkSql =
    "INSERT INTO category_keywords(category_id, keyword_id)\nVALUES(?1, ?2);";
// The unsubmitted keywords after id ?1, at most ?2 of them (-1: all), with
// their category names, in one statement: a look-up per keyword would scan
// category_keywords (its key starts with the category) once per keyword.
// A keyword without categories gives one row with a NULL name.
constexpr const char* kUnsubmittedSql =
    "SELECT\nk.id,\nk.keyword,\nk.is_productive,\nk.check_in_title,\nk.check_in_url,\n"
    "k.check_in_executable_name,\nc.name\n"
    "FROM (SELECT id, keyword, is_productive, check_in_title, check_in_url, check_in_executable_name\n"
    "FROM keywords WHERE submitted = FALSE AND id > ?1 ORDER BY id LIMIT ?2) AS k\n"
    "LEFT JOIN category_keywords AS ck ON ck.keyword_id = k.id\n"
    "LEFT JOIN categories AS c ON c.id = ck.category_id\n"
    "ORDER BY k.id;";
// Marks one sent keyword. Keywords added while the submission was in flight
// (the connection was free meanwhile) must not be marked with it, so only
// the rows sent are touched; keyword ids can be reused after a delete, so
// the text must still be the one sent.
constexpr const char* kMarkSubmittedSql =
    "UPDATE keywords\nSET submitted = TRUE\nWHERE id = ?1 AND keyword = ?2;";

constexpr int64_t kVoteThreshold = 3;

Result<std::unordered_map<std::string, int64_t>> read_category_map(db::Connection& conn) {
  std::unordered_map<std::string, int64_t> map;
  auto s = db::query_each(conn, kCategoryMapSql, [&](db::Statement& row) -> Status {
    TRY_ASSIGN(int64_t id, row.get_int64(0));
    TRY_ASSIGN(std::string name, row.get_text(1));
    map.insert_or_assign(std::move(name), id);
    return {};
  });
  if (!s) return s.error();
  return map;
}

// Inserts that must change exactly one row answer the new row's id.
template <class... Args>
Result<int64_t> insert_one(db::Connection& conn, const char* sql, const Args&... args) {
  auto changed = conn.execute(sql, args...);
  if (!changed) return changed.error();
  if (*changed != 1)
    return make_error("expected 1 changed row, got " + std::to_string(*changed));
  return conn.last_insert_rowid();
}

// Marks sent[from, to) in one transaction: the whole slice or none of it.
Result<int64_t> mark_submitted(db::Connection& conn, const std::vector<UnsubmittedKeyword>& sent,
                               size_t from, size_t to) {
  TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  int64_t marked = 0;
  for (size_t i = from; i < to; ++i) {
    const auto& k = sent[i];
    TRY_ASSIGN(int64_t changed, conn.execute(kMarkSubmittedSql, k.id, k.keyword.name));
    marked += changed;
  }
  TRY(tx.commit());
  return marked;
}

bool is_success(long status) { return status >= 200 && status < 300; }

using Entry = VendorKeywordList::value_type;

// Imports `entries` with `categories` as the name map, which grows by the
// categories created.
Result<int64_t> import_entries(db::Connection& conn, const std::vector<const Entry*>& entries,
                               const matcher::KeywordMap& known,
                               std::unordered_map<std::string, int64_t>& categories) {
  int64_t imported = 0;
  for (const Entry* entry : entries) {
    const auto& [text, stats] = *entry;
    int64_t most = std::max({stats.productive_votes, stats.unproductive_votes, stats.neutral_votes});
    if (most < kVoteThreshold) continue;
    // A blank or overlong text from the vendor is left out; the rest of the
    // list still imports.
    if (!check_keyword_text(text)) continue;
    // The map's keys are lower-cased; the vendor's text is compared as is,
    // so "github" is known beside "GitHub" but "Github" is not.
    if (known.count(text)) continue;
    // A keyword with this exact text already stored (a disabled one, say)
    // fails on uniqueness: it is left as it is, without new links.
    auto keyword_id = insert_one(conn, kImportKeywordSql, text, vendor_productivity(stats),
                                 stats.check_in_title, stats.check_in_url,
                                 stats.check_in_executable_name);
    if (!keyword_id) continue;
    ++imported;
    for (const auto& name : stats.categories) {
      int64_t category_id;
      if (auto it = categories.find(name); it != categories.end()) {
        category_id = it->second;
      } else {
        auto created = insert_one(conn, kCreateCategorySql, name);
        if (!created)
          return make_error("could not create the category \"" + name + "\": " + created.error_text());
        category_id = *created;
        categories.emplace(name, category_id);
      }
      auto linked = conn.execute(kLinkSql, category_id, *keyword_id);
      if (!linked)
        return make_error("could not link \"" + text + "\" to \"" + name + "\": " + linked.error_text());
    }
  }
  return imported;
}

// Between two holds of the connection lock: the tracker and the commands
// waiting for it get their turn before the pass takes it again.
void let_waiters_in(const SyncLimits& limits) {
  if (limits.between_batches) limits.between_batches();
  std::this_thread::yield();
}


// The steps of a pass. The connection lock (then the map's read lock, the
// system's lock order) is held for one batch at a time and released before
// the next, so the tracker and the commands never wait for the whole of a
// long list; no lock is held while a request is in flight.

// Downloads and decodes the vendor's list, with no lock held. The status is
// not looked at: a body that decodes is used either way.
Result<VendorKeywordList> download_keyword_list(const VendorClient& client) {
  TRY_ASSIGN(HttpResponse listing, client.get(kKeywordListPath));
  auto list = parse_vendor_keywords(listing.body);
  if (!list) return make_error("the vendor's keyword list could not be read: " + list.error_text());
  return std::move(list).value();
}

// Imports the list `batch` entries at a time. Each batch's writes go in one
// transaction, committed even when the batch stops at an error, so what was
// imported before the error stays (and is counted in `report`).
Status import_in_batches(AppState& state, const VendorKeywordList& list, size_t batch,
                         const SyncLimits& limits, SyncPassReport& report) {
  std::vector<const Entry*> entries;
  entries.reserve(list.size());
  for (const auto& entry : list) entries.push_back(&entry);
  for (size_t from = 0; from < entries.size(); from += batch) {
    if (from > 0) let_waiters_in(limits);
    std::vector<const Entry*> slice(
        entries.begin() + static_cast<std::ptrdiff_t>(from),
        entries.begin() + static_cast<std::ptrdiff_t>(std::min(entries.size(), from + batch)));
    auto conn = state.connection.lock();
    auto known = state.keyword_entries.read();
    // Read afresh each batch: a category made meanwhile is linked, not made twice.
    TRY_ASSIGN(auto categories, read_category_map(*conn));
    TRY_ASSIGN(auto tx, db::Transaction::begin(*conn));
    auto imported = import_entries(*conn, slice, *known, categories);
    Status committed = tx.commit();
    if (imported) report.imported += *imported;
    if (!imported) return imported.error();
    if (!committed) return committed.error();
  }
  return {};
}

// Reads every keyword still to be sent, `batch` at a time, into `out`.
Status read_unsubmitted_in_batches(AppState& state, size_t batch, const SyncLimits& limits,
                                   std::vector<UnsubmittedKeyword>& out) {
  for (int64_t after = 0;;) {
    let_waiters_in(limits);
    auto conn = state.connection.lock();
    TRY_ASSIGN(auto read, read_unsubmitted_keywords(*conn, after, static_cast<int64_t>(batch)));
    if (read.empty()) return {};
    after = read.back().id;
    for (auto& k : read) out.push_back(std::move(k));
  }
}

// Submits `unsubmitted` with no lock held, then marks what the vendor
// accepted, a batch at a time (a failure part-way leaves the rest to go
// again).
Status submit_and_mark(AppState& state, const VendorClient& client,
                       const std::vector<UnsubmittedKeyword>& unsubmitted, size_t batch,
                       const SyncLimits& limits, SyncPassReport& report) {
  std::vector<SubmittedKeyword> body;
  body.reserve(unsubmitted.size());
  for (const auto& k : unsubmitted) body.push_back(k.keyword);
  report.sent = static_cast<int64_t>(body.size());
  auto answer = client.post_json(kKeywordSubmitPath, write_submitted_keywords(body));
  if (!answer) return make_error("the keyword submission failed: " + answer.error_text());
  if (!is_success(answer->status))
    return make_error("the vendor refused the keyword submission with status " +
                      std::to_string(answer->status));
  for (size_t from = 0; from < unsubmitted.size(); from += batch) {
    let_waiters_in(limits);
    auto conn = state.connection.lock();
    TRY_ASSIGN(int64_t marked,
               mark_submitted(*conn, unsubmitted, from, std::min(unsubmitted.size(), from + batch)));
    report.marked += marked;
  }
  return {};
}

}  // namespace


std::optional<bool> vendor_productivity(const KeywordStats& s) {
  if (s.productive_votes > s.unproductive_votes && s.productive_votes > s.neutral_votes) return true;
  if (s.unproductive_votes > s.neutral_votes) return false;
  return std::nullopt;
}

Result<int64_t> import_vendor_keywords(db::Connection& conn, const VendorKeywordList& list,
                                       const matcher::KeywordMap& known) {
  TRY_ASSIGN(auto categories, read_category_map(conn));
  std::vector<const Entry*> entries;
  entries.reserve(list.size());
  for (const auto& entry : list) entries.push_back(&entry);
  return import_entries(conn, entries, known, categories);
}

Result<std::vector<UnsubmittedKeyword>> read_unsubmitted_keywords(db::Connection& conn, int64_t after_id,
                                                                 int64_t limit) {
  std::vector<UnsubmittedKeyword> out;
  auto s = db::query_each(
      conn, kUnsubmittedSql,
      [&](db::Statement& row) -> Status {
        TRY_ASSIGN(int64_t id, row.get_int64(0));
        if (out.empty() || out.back().id != id) {
          UnsubmittedKeyword k;
          k.id = id;
          TRY_ASSIGN(k.keyword.name, row.get_text(1));
          TRY_ASSIGN(k.keyword.is_productive, row.get_opt_bool(2));
          TRY_ASSIGN(k.keyword.check_in_title, row.get_bool(3));
          TRY_ASSIGN(k.keyword.check_in_url, row.get_bool(4));
          TRY_ASSIGN(k.keyword.check_in_executable_name, row.get_bool(5));
          out.push_back(std::move(k));
        }
        if (!row.is_null(6)) {
          TRY_ASSIGN(std::string name, row.get_text(6));
          out.back().keyword.categories.push_back(std::move(name));
        }
        return {};
      },
      after_id, limit);
  if (!s) return s.error();
  return out;
}

Result<SyncPassReport> sync_pass(App& app, const VendorClient& client, const SyncLimits& limits) {
  if (!app.state) panic("the application state is missing");
  AppState& state = *app.state;
  SyncPassReport report;
  const size_t batch = std::max<size_t>(limits.batch, 1);

  TRY_ASSIGN(VendorKeywordList list, download_keyword_list(client));
  std::vector<UnsubmittedKeyword> unsubmitted;
  Status import_status = import_in_batches(state, list, batch, limits, report);
  if (import_status) import_status = read_unsubmitted_in_batches(state, batch, limits, unsubmitted);
  Status submit_status;
  if (import_status && !unsubmitted.empty())
    submit_status = submit_and_mark(state, client, unsubmitted, batch, limits, report);

  // Keywords imported by this pass take part in matching even when a later
  // step failed (a failed import may have stored some before it stopped);
  // the rebuild takes its locks itself.
  if (report.imported > 0 || report.marked > 0 || !import_status) {
    TRY(matcher::rebuild_matcher(app));
    report.rebuilt = true;
  }
  if (!import_status) return import_status.error();
  if (!submit_status) return submit_status.error();
  return report;
}

}  // namespace tamolu::data_collection
