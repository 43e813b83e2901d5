// The report and keyword/category reading commands. Each reads its
// arguments, holds the connection lock for its statements and the row
// reading only, and writes its JSON after the lock is released. Nothing
// here writes to the database.
#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "app/app.h"
#include "commands/commands.h"
#include "commands/select_records.h"
#include "commands/select_snapshot.h"
#include "commands/select_trigger_rows.h"

namespace tamolu::commands {

using namespace select_support;

namespace {

// The first and last local day of a from/to argument pair.
struct DayRange {
  std::string first, last;
};

Result<DayRange> read_day_range(const Args& args) {
  TRY_ASSIGN(db::Instant from, args.date_time("from"));
  TRY_ASSIGN(db::Instant to, args.date_time("to"));
  return DayRange{db::local_day(from), db::local_day(to)};
}

// `select_keywords` and `select_keyword_by_id` list check_in_url before
// check_in_title.
Result<KeywordRow> read_keyword_url_first(const Statement& s) {
  KeywordRow r;
  TRY_ASSIGN(r.id, s.get_int64(0));
  TRY_ASSIGN(r.keyword, s.get_text(1));
  TRY_ASSIGN(r.check_in_url, s.get_bool(2));
  TRY_ASSIGN(r.check_in_title, s.get_bool(3));
  TRY_ASSIGN(r.check_in_executable_name, s.get_bool(4));
  TRY_ASSIGN(r.is_productive, s.get_opt_bool(5));
  TRY_ASSIGN(r.is_disabled, s.get_bool(6));
  return r;
}

// A total over one id: the sum, or null when the GROUP BY yields no row.
Result<Json> id_total(App& app, const Args& args, std::string_view sql) {
  TRY_ASSIGN(int64_t id, args.i64("id"));
  TRY_ASSIGN(DayRange days, read_day_range(args));
  std::optional<int64_t> total;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(Statement s, conn->prepare(sql));
    TRY(s.bind_all(id, days.first, days.last));
    TRY_ASSIGN(StepResult step, s.step());
    if (step == StepResult::kRow) {
      TRY_ASSIGN(total, s.get_int64(0));
    }
  }
  return total ? Json(*total) : Json(nullptr);
}

}  // namespace

// --- keyword and category reads ---

Result<Json> select_keywords(App& app, const Args&) {
  std::vector<KeywordRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY(db::query_each(*conn,
                       "SELECT id, keyword, check_in_url, check_in_title, check_in_executable_name, "
                       "is_productive, is_disabled FROM keywords ORDER BY keyword ASC;",
                       [&](Statement& s) -> Status {
                         TRY_ASSIGN(KeywordRow r, read_keyword_url_first(s));
                         rows.push_back(std::move(r));
                         return {};
                       }));
  }
  return tamolu::to_json(rows);
}

Result<Json> select_keyword_by_id(App& app, const Args& args) {
  TRY_ASSIGN(int64_t id, args.i64("keywordId"));
  KeywordRow row;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(row, db::query_row(*conn,
                                  "SELECT id, keyword, check_in_url, check_in_title, "
                                  "check_in_executable_name, is_productive, is_disabled FROM "
                                  "keywords WHERE id = ?1;",
                                  read_keyword_url_first, id));
  }
  return tamolu::to_json(row);
}

Result<Json> select_category_keywords(App& app, const Args& args) {
  TRY_ASSIGN(int64_t id, args.i64("categoryId"));
  std::vector<KeywordRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(Statement s,
               conn->prepare("SELECT category_keywords.keyword_id, keywords.keyword, "
                             "keywords.check_in_title, keywords.check_in_url, "
                             "keywords.check_in_executable_name, keywords.is_productive, "
                             "keywords.is_disabled FROM category_keywords INNER JOIN keywords ON "
                             "category_keywords.keyword_id = keywords.id WHERE "
                             "category_keywords.category_id = ?1"));
    TRY(s.bind(1, id));
    TRY_ASSIGN(rows, map_trigger_keyword_rows(s));
  }
  return tamolu::to_json(rows);
}

Result<Json> select_keyword_categories(App& app, const Args& args) {
  TRY_ASSIGN(int64_t id, args.i64("keywordId"));
  std::vector<CategoryRow> rows;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(Statement s,
               conn->prepare("SELECT category_keywords.category_id as id, categories.name FROM "
                             "category_keywords INNER JOIN categories ON categories.id = "
                             "category_keywords.category_id WHERE category_keywords.keyword_id = "
                             "?1;"));
    TRY(s.bind(1, id));
    TRY_ASSIGN(rows, map_category_rows(s));
  }
  return tamolu::to_json(rows);
}

Result<Json> select_categories(App& app, const Args& args) {
  TRY_ASSIGN(std::optional<std::string> search, args.opt_text("search"));
  std::vector<CategoryRow> rows;
  {
    auto conn = app.state->connection.lock();
    Result<Statement> s =
        search ? conn->prepare("SELECT id, name FROM categories WHERE LOWER(categories.name) LIKE "
                               "LOWER(?1) AND id > 1;")
               : conn->prepare("SELECT id, name FROM categories WHERE id > 1;");
    if (!s) return s.error();
    // The search text is a LIKE pattern as typed: its own % and _ match too.
    if (search) TRY(s->bind(1, "%" + *search + "%"));
    TRY_ASSIGN(rows, map_category_rows(*s));
  }
  return tamolu::to_json(rows);
}

Result<Json> select_category_by_id(App& app, const Args& args) {
  TRY_ASSIGN(int64_t id, args.i64("id"));
  CategoryRow row;
  {
    auto conn = app.state->connection.lock();
    TRY_ASSIGN(row, db::query_row(*conn, "SELECT id, name FROM categories WHERE id = ?;",
                                  [](Statement& s) { return read_category_columns(s); }, id));
  }
  return tamolu::to_json(row);
}

// --- day-range reports ---

Result<Json> select_category_reports(App& app, const Args& args) {
  return id_total(app, args,
                  "SELECT SUM(seconds) FROM daily_category_reports WHERE "
                  "daily_category_reports.category_id = ?1 AND daily_category_reports.date_created "
                  ">= ?2 AND daily_category_reports.date_created <= ?3 GROUP BY "
                  "daily_category_reports.category_id;");
}

Result<Json> select_keyword_reports(App& app, const Args& args) {
  return id_total(app, args,
                  "SELECT SUM(seconds) FROM daily_keyword_reports WHERE "
                  "daily_keyword_reports.keyword_id = ?1 AND daily_keyword_reports.date_created >= "
                  "?2 AND daily_keyword_reports.date_created <= ?3 GROUP BY "
                  "daily_keyword_reports.keyword_id;");
}

namespace {

// A list of report rows over the days of a from/to pair, one per row of `sql`.
template <class Row>
Result<Json> day_range_list(App& app, const Args& args, std::string_view sql,
                            Result<Row> (*read)(const Statement&)) {
  TRY_ASSIGN(DayRange days, read_day_range(args));
  std::vector<Row> rows;
  {
    auto conn = app.state->connection.lock();
    TRY(db::query_each(
        *conn, sql,
        [&](Statement& s) -> Status {
          TRY_ASSIGN(Row r, read(s));
          rows.push_back(std::move(r));
          return {};
        },
        days.first, days.last));
  }
  return dump_list(rows);
}

Result<KeywordReportRow> read_keyword_report(const Statement& s) {
  KeywordReportRow r;
  TRY_ASSIGN(r.id, s.get_int64(0));
  TRY_ASSIGN(r.keyword, s.get_text(1));
  TRY_ASSIGN(r.is_productive, s.get_opt_bool(2));
  TRY_ASSIGN(r.seconds, s.get_int64(3));
  return r;
}

Result<CategoryReportRow> read_category_report(const Statement& s) {
  CategoryReportRow r;
  TRY_ASSIGN(r.id, s.get_opt_int64(0));
  TRY_ASSIGN(r.name, s.get_opt_text(1));
  TRY_ASSIGN(r.seconds, s.get_int64(2));
  return r;
}

}  // namespace

Result<Json> select_daily_keyword_reports(App& app, const Args& args) {
  return day_range_list(
      app, args,
      "SELECT daily_keyword_reports.keyword_id, keywords.keyword, keywords.is_productive, "
      "SUM(daily_keyword_reports.seconds) as seconds FROM daily_keyword_reports INNER JOIN "
      "keywords ON keywords.id = daily_keyword_reports.keyword_id WHERE "
      "daily_keyword_reports.date_created >= ?1 AND daily_keyword_reports.date_created <= ?2 "
      "GROUP BY daily_keyword_reports.keyword_id ORDER BY seconds DESC;",
      read_keyword_report);
}

Result<Json> select_daily_category_reports(App& app, const Args& args) {
  return day_range_list(
      app, args,
      "SELECT daily_category_reports.category_id, categories.name, "
      "SUM(daily_category_reports.seconds) as seconds FROM daily_category_reports LEFT JOIN "
      "categories ON daily_category_reports.category_id = categories.id WHERE "
      "daily_category_reports.category_id != 1 AND daily_category_reports.date_created >= ?1 "
      "AND daily_category_reports.date_created <= ?2 GROUP BY "
      "daily_category_reports.category_id ORDER BY seconds DESC;",
      read_category_report);
}

Result<Json> select_daily_productivity_reports(App& app, const Args& args) {
  TRY_ASSIGN(DayRange days, read_day_range(args));
  int64_t productive = 0, unproductive = 0, neutral = 0, focused = 0;
  {
    auto conn = app.state->connection.lock();
    // Three statements, one state: another program's commit between them
    // would make the shares add up to no total that was ever stored.
    TRY_ASSIGN(ReadSnapshot snapshot, ReadSnapshot::begin(*conn));
    auto sum = [&](const char* sql) -> Result<int64_t> {
      return db::query_row(*conn, sql, [](Statement& s) { return s.get_int64(0); }, days.first,
                           days.last);
    };
    TRY_ASSIGN(neutral, sum("SELECT COALESCE(SUM(seconds), 0) FROM daily_category_reports WHERE "
                            "category_id = 0 AND date_created >= ?1 AND date_created <= ?2;"));
    TRY_ASSIGN(focused, sum("SELECT COALESCE(SUM(seconds), 0) FROM daily_category_reports WHERE "
                            "category_id = 1 AND date_created >= ?1 AND date_created <= ?2;"));
    TRY(db::query_each(
        *conn,
        "SELECT daily_keyword_reports.seconds, keywords.is_productive FROM daily_keyword_reports "
        "INNER JOIN keywords ON keywords.id = daily_keyword_reports.keyword_id WHERE date_created "
        ">= ?1 AND date_created <= ?2;",
        [&](Statement& s) -> Status {
          TRY_ASSIGN(int64_t seconds, s.get_int64(0));
          TRY_ASSIGN(std::optional<bool> mark, s.get_opt_bool(1));
          int64_t& into = !mark ? neutral : (*mark ? productive : unproductive);
          if (__builtin_add_overflow(into, seconds, &into)) return make_error("integer overflow");
          return {};
        },
        days.first, days.last));
  }
  TRY_ASSIGN(ProductivityReport report,
             make_productivity_report(productive, unproductive, neutral, focused));
  return to_json(report);
}
}  // namespace tamolu::commands
