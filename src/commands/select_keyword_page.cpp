// select_keyword_triggers_with_pagination: a page of the spans matched with
// one keyword (the keyword's details page), latest end first; spans that end
// at the same instant come highest id first. The count is the keyword's
// links, as the plain count has it; the page holds the spans they join.
//
// How its rows are found, by one of two index walks:
// - A keyword linked to a good share of the spans: the spans are walked in
//   end order on triggers_by_end from the nearer end, each tested for the
//   link on the links' key (keyword, span). A page near either end passes
//   over a few times its own rows; the middle of the busiest list over half
//   the spans.
// - A keyword linked to few of them: its links are read on their key and
//   sorted by the ends they join. The walk would pass over most of the
//   spans to find a page; the links are fewer than one in kWalkedPerListed
//   of them.
// Everything is read in one snapshot.
#include <algorithm>

#include "app/app.h"
#include "commands/commands.h"
#include "commands/select_records.h"
#include "commands/select_support.h"

namespace tamolu::commands {

using namespace select_support;

namespace {

constexpr const char* kWalkNewestFirst =
    "SELECT triggers.id, triggers.title, triggers.url, triggers.bundle_identifier, "
    "triggers.executable_name, triggers.date_from, triggers.date_to FROM triggers INDEXED BY "
    "triggers_by_end WHERE EXISTS (SELECT 1 FROM trigger_keywords WHERE "
    "trigger_keywords.keyword_id = ?1 AND trigger_keywords.trigger_id = triggers.id) ORDER BY "
    "triggers.date_to DESC, triggers.id DESC LIMIT ?2 OFFSET ?3;";
constexpr const char* kWalkOldestFirst =
    "SELECT triggers.id, triggers.title, triggers.url, triggers.bundle_identifier, "
    "triggers.executable_name, triggers.date_from, triggers.date_to FROM triggers INDEXED BY "
    "triggers_by_end WHERE EXISTS (SELECT 1 FROM trigger_keywords WHERE "
    "trigger_keywords.keyword_id = ?1 AND trigger_keywords.trigger_id = triggers.id) ORDER BY "
    "triggers.date_to ASC, triggers.id ASC LIMIT ?2 OFFSET ?3;";
// The unary + keeps the planner from walking the end index for the order:
// the links are few, so they are sorted.
constexpr const char* kSortedLinks =
    "SELECT trigger_keywords.trigger_id, triggers.title, triggers.url, "
    "triggers.bundle_identifier, triggers.executable_name, triggers.date_from, triggers.date_to "
    "FROM trigger_keywords INNER JOIN triggers ON triggers.id = trigger_keywords.trigger_id WHERE "
    "trigger_keywords.keyword_id = ?1 ORDER BY +triggers.date_to DESC, triggers.id DESC LIMIT ?2 "
    "OFFSET ?3;";

}  // namespace

Result<Json> select_keyword_triggers_with_pagination(App& app, const Args& args) {
  TRY_ASSIGN(int64_t keyword_id, args.i64("keywordId"));
  TRY_ASSIGN(PageArgs page, read_page_args(args));
  int64_t pages = 0;
  std::vector<TriggerRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(ReadSnapshot snapshot, ReadSnapshot::begin(*conn));
    TRY_ASSIGN(int64_t links,
               count_query(*conn, "SELECT COUNT(*) FROM trigger_keywords WHERE keyword_id = ?1;",
                           keyword_id));
    TRY_ASSIGN(pages, page_count(links, page.limit));
    TRY_ASSIGN(int64_t offset, page_offset(page.limit, page.current_page));
    TRY_ASSIGN(Statement keywords, conn->prepare(kTriggerKeywordsSql));
    TRY_ASSIGN(int64_t spans, span_count(*conn));
    const bool walk = dense_enough(links, spans);
    if (!walk) {
      TRY_ASSIGN(Statement sorted, conn->prepare(kSortedLinks));
      TRY(sorted.bind_all(keyword_id, page.limit, offset));
      TRY_ASSIGN(rows, read_trigger_page(sorted, &keywords));
    } else {
      // The walk lists the links that join a span; a link whose span is
      // gone (left by a write with foreign keys off) is counted but not
      // listed, so the oldest end is placed by the joined links.
      NearerEnd at = nearer_end(links, offset, page.limit);
      if (at.from_oldest) {
        TRY_ASSIGN(int64_t joined,
                   count_query(*conn,
                               "SELECT COUNT(*) FROM trigger_keywords INNER JOIN triggers ON "
                               "triggers.id = trigger_keywords.trigger_id WHERE "
                               "trigger_keywords.keyword_id = ?1;",
                               keyword_id));
        at = nearer_end(joined, offset, page.limit);
      }
      if (at.limit > 0) {
        TRY_ASSIGN(Statement walked,
                   conn->prepare(at.from_oldest ? kWalkOldestFirst : kWalkNewestFirst));
        TRY(walked.bind_all(keyword_id, at.limit, at.offset));
        TRY_ASSIGN(rows, read_trigger_page(walked, &keywords));
        if (at.from_oldest) std::reverse(rows.begin(), rows.end());
      }
    }
  }
  return trigger_page_json(pages, rows);
}

}  // namespace tamolu::commands
