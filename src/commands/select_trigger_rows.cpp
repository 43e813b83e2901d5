// Reading a page of spans (select_trigger_rows.h); the caller holds the
// connection lock.
#include "commands/select_trigger_rows.h"

#include <utility>

namespace tamolu::commands::select_support {

Status read_trigger_columns(const Statement& s, int first, TriggerRow& r) {
  TRY_ASSIGN(r.title, s.get_opt_text(first));
  TRY_ASSIGN(r.url, s.get_opt_text(first + 1));
  TRY_ASSIGN(r.bundle_identifier, s.get_opt_text(first + 2));
  TRY_ASSIGN(r.executable_name, s.get_opt_text(first + 3));
  TRY_ASSIGN(r.date_from, read_instant_column(s, first + 4));
  TRY_ASSIGN(r.date_to, read_instant_column(s, first + 5));
  return {};
}

Result<std::vector<KeywordRow>> keywords_of(Statement& keywords, int64_t trigger_id) {
  TRY(keywords.reset());
  TRY(keywords.bind(1, trigger_id));
  return map_trigger_keyword_rows(keywords);
}

Result<std::vector<TriggerRow>> read_trigger_page(Statement& page, Statement* keywords,
                                                  const DayWindow* window) {
  std::vector<TriggerRow> rows;
  for (;;) {
    TRY_ASSIGN(StepResult step, page.step());
    if (step == StepResult::kDone) return rows;
    TriggerRow r;
    TRY_ASSIGN(r.id, page.get_int64(0));
    if (keywords) {
      TRY_ASSIGN(r.keywords, keywords_of(*keywords, r.id));
    }
    TRY(read_trigger_columns(page, 1, r));
    if (window) {
      TRY_ASSIGN(bool starts_before, page.get_bool(7));
      TRY_ASSIGN(bool ends_after, page.get_bool(8));
      window->clip(r.date_from, r.date_to, starts_before, ends_after);
    }
    rows.push_back(std::move(r));
  }
}

}  // namespace tamolu::commands::select_support
