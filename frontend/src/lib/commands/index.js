// One wrapper per program command the pages use, named after the command.
import { toast } from 'svelte-sonner';
import { invoke } from './bridge.js';

const DEFAULT_PAGE = 1;
const DEFAULT_LIMIT = 17;

const iso = (date) => date.toISOString();

function withDates(rows) {
  for (const row of rows) {
    row.dateFrom = new Date(row.dateFrom);
    row.dateTo = new Date(row.dateTo);
  }
  return rows;
}

function triggerPage([pageCount, rows]) {
  return [pageCount, withDates(rows)];
}

const nothing = () => undefined;

export const selectCategories = (search) =>
  invoke('select_categories', { search: search ? search : undefined });
export const selectCategoryById = (id) => invoke('select_category_by_id', { id });
export const selectCategoryKeywords = (categoryId) =>
  invoke('select_category_keywords', { categoryId });
export const selectCategoryTriggersWithPagination = (
  categoryId,
  currentPage = DEFAULT_PAGE,
  limit = DEFAULT_LIMIT,
) =>
  invoke('select_category_triggers_with_pagination', { categoryId, currentPage, limit }).then(
    triggerPage,
  );
export const selectCategoryReports = (id, from, to) =>
  invoke('select_category_reports', { id, from: iso(from), to: iso(to) });
export const insertCategory = (categoryName) => invoke('insert_category', { categoryName });
export const updateCategories = (categories) =>
  invoke('update_categories', { categories }).then(nothing);
export const deleteCategory = (categoryId) =>
  invoke('delete_category', { categoryId }).then(nothing);
export const deleteCategoryKeyword = (categoryId, keywordId) =>
  invoke('delete_category_keyword', { categoryId, keywordId }).then(nothing);

export const selectKeywords = () => invoke('select_keywords', {});
export const selectKeywordById = (keywordId) => invoke('select_keyword_by_id', { keywordId });
export const selectKeywordCategories = (keywordId) =>
  invoke('select_keyword_categories', { keywordId });
export const selectKeywordTriggersWithPagination = (
  keywordId,
  currentPage = DEFAULT_PAGE,
  limit = DEFAULT_LIMIT,
) =>
  invoke('select_keyword_triggers_with_pagination', { keywordId, currentPage, limit }).then(
    triggerPage,
  );
export const selectKeywordReports = (id, from, to) =>
  invoke('select_keyword_reports', { id, from: iso(from), to: iso(to) });
export const updateKeywords = (keywords) => invoke('update_keywords', { keywords }).then(nothing);
export const deleteAllTriggerKeywordsByKeywordId = (keywordId) =>
  invoke('delete_all_trigger_keywords_by_keyword_id', { keywordId }).then(nothing);
export const insertCategoryKeyword = (
  categoryId,
  keyword,
  isProductive,
  submitted = false,
  checkInTitle,
  checkInUrl,
  checkInExecutableName,
) =>
  invoke('insert_category_keyword', {
    categoryId,
    keyword,
    isProductive: isProductive ?? null,
    submitted,
    checkInTitle,
    checkInUrl,
    checkInExecutableName,
  });

export const selectDailyProductivityReports = (from, to) =>
  invoke('select_daily_productivity_reports', { from: iso(from), to: iso(to) });
export const selectDailyKeywordReports = (from, to) =>
  invoke('select_daily_keyword_reports', { from: iso(from), to: iso(to) });
export const selectDailyCategoryReports = (from, to) =>
  invoke('select_daily_category_reports', { from: iso(from), to: iso(to) });
// The instants go as they are; the bridge's encoding writes them as UTC ISO
// text like every other bound.
export const selectTimelineTriggers = (from, to) =>
  invoke('select_timeline_triggers', { from, to }).then(([totalSeconds, maxSeconds, triggers]) => ({
    totalSeconds,
    maxSeconds,
    triggers: withDates(triggers),
  }));
export const selectTriggersWithPagination = (
  from,
  to,
  currentPage = DEFAULT_PAGE,
  limit = DEFAULT_LIMIT,
) =>
  invoke('select_triggers_with_pagination', {
    from: iso(from),
    to: iso(to),
    currentPage,
    limit,
  }).then(([pageCount, rows]) => ({ pageCount, triggers: withDates(rows) }));
export const selectAllUncategorizedTriggersWithPagination = (
  currentPage = DEFAULT_PAGE,
  limit = DEFAULT_LIMIT,
) =>
  invoke('select_all_uncategorized_triggers_with_pagination', { currentPage, limit }).then(
    ([count, rows]) => ({ count, triggers: withDates(rows) }),
  );
export const deleteAllUncategorizedTriggers = () =>
  invoke('delete_all_uncategorized_triggers', {}).then(nothing);
export const matchPastTriggers = () => invoke('match_past_triggers', {}).then(nothing);
export const deleteAllData = () => invoke('delete_all_data', {}).then(nothing);
export const setIsDataCollectionEnabled = (isEnabled) =>
  invoke('set_is_data_collection_enabled', { isEnabled }).then(nothing);
export const openUrl = (url) => invoke('open_url', { url }).then(nothing);
export const checkAccessibilityPermission = () => invoke('check_accessibility_permission', {});
export const requestAccessibilityPermission = () =>
  invoke('request_accessibility_permission', {}).then(nothing);

export const SOMETHING_WENT_WRONG = 'Something went wrong!';

// Follows a command with a loading toast that turns into its outcome; the
// reason a failure gives, when `reasonOf` finds one, is shown under it.
function toastFollow(promise, loading, done, cancelled, reasonOf = () => undefined) {
  // The loading toast stays until the outcome replaces it; the outcome takes
  // the list's own duration again (an undefined duration is the list's).
  const id = toast.loading(loading, { duration: Number.POSITIVE_INFINITY });
  promise.then(
    (result) =>
      toast.success(result === null || result === undefined ? cancelled : done(result), { id, duration: undefined }),
    (error) => toast.error(SOMETHING_WENT_WRONG, { id, duration: undefined, description: reasonOf(error) }),
  );
  return promise;
}

// SQLite's own words for a file it cannot read as a database, put as a
// person would; the import's own refusals are written that way already.
const IMPORT_REASONS = [
  [/^file is not a database$/, 'The chosen file is not a Tamolu database.'],
  [/^database disk image is malformed$/, 'The chosen database is damaged and was not imported.'],
  [/^unable to open database file$/, 'The chosen file could not be opened.'],
];

export function importRefusalReason(error) {
  const text = String(error);
  for (const [pattern, words] of IMPORT_REASONS) if (pattern.test(text)) return words;
  return text;
}

export function exportDatabase() {
  toastFollow(
    invoke('export_database', {}),
    'Exporting Database',
    () => 'Database Exported Successfully!',
    'Operation Cancelled.',
  ).catch(() => {});
}

export function importDatabase() {
  toastFollow(
    invoke('import_database', {}),
    'Importing Database',
    () => 'Database Imported Successfully!',
    'Operation Cancelled.',
    importRefusalReason,
  ).catch(() => {});
}

export async function exportPanics() {
  await toastFollow(
    invoke('export_panics', {}),
    'Exporting Crash Logs',
    (path) => `Crash Logs Exported to ${path}`,
    'No Crash Logs found to export, yay!',
  ).catch(() => {});
}
