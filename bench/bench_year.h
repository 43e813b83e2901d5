// The synthetic year of activity the query and import benchmarks work on:
// 1,000,000 spans of 31.536 s each, back to back from `start` (epoch
// seconds) over 365 days, on
// the seeded catalogue; 70% linked to a keyword (every tenth of those to a
// second one, every tenth span also to one busy keyword), 30% uncategorized,
// 5% focused, and the day tables with the matching totals. Bulk SQL in one
// transaction.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"
#include "db/sqlite.h"

namespace tamolu::bench {

namespace year_sql {
inline constexpr const char* kBusyKeywordSql =
    "SELECT MIN(keyword_id) FROM category_keywords WHERE category_id = (SELECT category_id FROM "
    "category_keywords GROUP BY category_id ORDER BY COUNT(*) DESC, category_id LIMIT 1)";

inline constexpr const char* kYearSql = R"SQL(
CREATE TEMP TABLE kw(rn INTEGER PRIMARY KEY, id INTEGER NOT NULL);
INSERT INTO kw(id) SELECT id FROM keywords ORDER BY id;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999999)
INSERT INTO triggers(id, title, url, bundle_identifier, executable_name, date_from, date_to)
SELECT i + 1,
       'Window title ' || (i % 5000),
       CASE WHEN i % 3 = 0 THEN 'https://example.com/page/' || (i % 997) END,
       NULL,
       '/usr/bin/app' || (i % 40),
       strftime('%Y-%m-%d %H:%M:%S', @START@ + (i * 31536) / 1000, 'unixepoch')
         || CASE WHEN (i * 31536) % 1000 = 0 THEN ''
                 ELSE printf('.%03d', (i * 31536) % 1000) END || '+00:00',
       strftime('%Y-%m-%d %H:%M:%S', @START@ + ((i + 1) * 31536) / 1000, 'unixepoch')
         || CASE WHEN ((i + 1) * 31536) % 1000 = 0 THEN ''
                 ELSE printf('.%03d', ((i + 1) * 31536) % 1000) END || '+00:00'
FROM n;
INSERT INTO trigger_keywords(keyword_id, trigger_id)
SELECT kw.id, t.id FROM triggers t JOIN kw ON kw.rn = (t.id * 7) % (SELECT COUNT(*) FROM kw) + 1
WHERE t.id % 10 >= 3;
INSERT OR IGNORE INTO trigger_keywords(keyword_id, trigger_id)
SELECT kw.id, t.id FROM triggers t JOIN kw ON kw.rn = (t.id * 13) % (SELECT COUNT(*) FROM kw) + 1
WHERE t.id % 10 = 9;
INSERT OR IGNORE INTO trigger_keywords(keyword_id, trigger_id)
SELECT (@BUSY_KEYWORD@), id FROM triggers WHERE id % 10 = 4;
INSERT INTO uncategorized_triggers(trigger_id) SELECT id FROM triggers WHERE id % 10 < 3;
INSERT INTO focused_triggers(trigger_id) SELECT id FROM triggers WHERE id % 20 = 5;
INSERT INTO daily_keyword_reports(keyword_id, seconds, date_created)
SELECT tk.keyword_id, COUNT(*) * 31, substr(t.date_from, 1, 10)
FROM trigger_keywords tk JOIN triggers t ON t.id = tk.trigger_id GROUP BY 1, 3;
INSERT INTO daily_category_reports(category_id, seconds, date_created)
SELECT ck.category_id, COUNT(*) * 31, substr(t.date_from, 1, 10)
FROM trigger_keywords tk JOIN triggers t ON t.id = tk.trigger_id
JOIN category_keywords ck ON ck.keyword_id = tk.keyword_id GROUP BY 1, 3;
INSERT INTO daily_category_reports(category_id, seconds, date_created)
SELECT 0, COUNT(*) * 31, substr(t.date_from, 1, 10) FROM uncategorized_triggers u
JOIN triggers t ON t.id = u.trigger_id GROUP BY 3;
INSERT INTO daily_category_reports(category_id, seconds, date_created)
SELECT 1, COUNT(*) * 31, substr(t.date_from, 1, 10) FROM focused_triggers f
JOIN triggers t ON t.id = f.trigger_id GROUP BY 3;
DROP TABLE kw;
)SQL";
}  // namespace year_sql

// Writes the year into `conn` (a migrated database), in one transaction.
inline Status write_year(db::Connection& conn, int64_t start = 1735689600) {
  std::string sql = year_sql::kYearSql;
  for (size_t at; (at = sql.find("@START@")) != std::string::npos;)
    sql.replace(at, 7, std::to_string(start));
  for (size_t at; (at = sql.find("@BUSY_KEYWORD@")) != std::string::npos;)
    sql.replace(at, 14, year_sql::kBusyKeywordSql);
  TRY_ASSIGN(db::Transaction tx, db::Transaction::begin(conn));
  TRY(conn.exec_batch(sql));
  return tx.commit();
}

}  // namespace tamolu::bench
