#include "db/database.h"

namespace tamolu::db {

// Each index gives the same rows as the statements' plain plans, only
// faster; none is part of the schema history, so an exported file still
// opens in any build.
static const char* const kSupportIndexes[] = {
    // Cascading deletes from triggers look up trigger_keywords by trigger;
    // without this the table is scanned once per deleted trigger. With the
    // keyword in the index too, a span's keywords (each listed row's, the
    // timeline's) are read from it without the table.
    "CREATE INDEX IF NOT EXISTS trigger_keywords_by_trigger "
    "ON trigger_keywords(trigger_id, keyword_id)",
    // A keyword's categories (the keyword sync's submission, cascading
    // deletes of keywords): the table's own key starts with the category.
    "CREATE INDEX IF NOT EXISTS category_keywords_by_keyword "
    "ON category_keywords(keyword_id, category_id)",
    // Spans wholly inside a time range (the day's timeline and activity
    // table): a span that ends after it starts has both dates inside the
    // range, so the range bounds date_from on both sides.
    "CREATE INDEX IF NOT EXISTS triggers_by_dates ON triggers(date_from, date_to)",
    // A keyword's activity, newest end first: a page near the start is found
    // by walking the spans in end order instead of sorting all the keyword's.
    "CREATE INDEX IF NOT EXISTS triggers_by_end ON triggers(date_to)",
    // The rare spans stored ending before they start, which the range above
    // cannot bound; kept apart so that a range query still finds them.
    "CREATE INDEX IF NOT EXISTS triggers_ending_before_start ON triggers(date_to) "
    "WHERE date_from > date_to",
    // The few long spans, which a day view looks up when they run over one
    // of its midnights; shorter ones are found by their start within the
    // hour before it.
    "CREATE INDEX IF NOT EXISTS triggers_longer_than_an_hour ON triggers(date_to) "
    "WHERE julianday(date_to) - julianday(date_from) >= 0.04",
    // The span ids alone: the smallest b-tree that holds every span. The
    // day list counts the spans from it: a tenth of the pages the table has.
    "CREATE INDEX IF NOT EXISTS triggers_by_id ON triggers(id)",
    // Focus marks by their value as a number: the timeline joins them to
    // spans as numbers (the column has no type), which the column's own
    // index cannot serve.
    "CREATE INDEX IF NOT EXISTS focused_triggers_by_number "
    "ON focused_triggers(CAST(trigger_id AS REAL))",
    // Day totals over a range of days (dashboard and reports), covering the
    // columns the sums read.
    "CREATE INDEX IF NOT EXISTS daily_keyword_reports_by_day "
    "ON daily_keyword_reports(date_created, keyword_id, seconds)",
    "CREATE INDEX IF NOT EXISTS daily_category_reports_by_day "
    "ON daily_category_reports(date_created, category_id, seconds)",
};

Status ensure_support_indexes(Connection& conn) {
  for (const char* sql : kSupportIndexes) TRY(conn.exec_batch(sql));
  return {};
}

}  // namespace tamolu::db
