import { beforeEach, describe, expect, test, vi } from 'vitest';

// The toasts shown, as [kind, text, options].
const toasts = [];
vi.mock('svelte-sonner', () => ({
  toast: Object.fromEntries(
    ['loading', 'success', 'error'].map((kind) => [kind, (text, options) => (toasts.push([kind, text, options]), kind)]),
  ),
}));

const { setBridge } = await import('../../src/lib/commands/bridge.js');
const c = await import('../../src/lib/commands/index.js');

let calls;
let answers;
beforeEach(() => {
  calls = [];
  answers = {};
  toasts.length = 0;
  setBridge({
    invoke: (cmd, args) => {
      calls.push([cmd, args]);
      const a = answers[cmd];
      return a instanceof Error ? Promise.reject(a.message) : Promise.resolve(a ?? null);
    },
    listen: async () => () => {},
  });
});

const from = new Date('2024-09-09T22:00:00.000Z');
const to = new Date('2024-09-10T21:59:59.000Z');
const row = { id: 1, title: 't', url: null, bundleIdentifier: null, executableName: 'e', keywords: [],
  dateFrom: '2024-09-10T08:00:00Z', dateTo: '2024-09-10T08:00:05.120Z' };

describe('argument objects', () => {
  test.each([
    ['selectCategories', [''], 'select_categories', {}],
    ['selectCategories', ['co'], 'select_categories', { search: 'co' }],
    ['selectCategoryById', [3], 'select_category_by_id', { id: 3 }],
    ['selectCategoryTriggersWithPagination', [null], 'select_category_triggers_with_pagination',
      { categoryId: null, currentPage: 1, limit: 17 }],
    ['selectCategoryReports', [3, from, to], 'select_category_reports',
      { id: 3, from: '2024-09-09T22:00:00.000Z', to: '2024-09-10T21:59:59.000Z' }],
    ['insertCategoryKeyword', [3, 'k', undefined, undefined, true, false, true], 'insert_category_keyword',
      { categoryId: 3, keyword: 'k', isProductive: null, submitted: false, checkInTitle: true,
        checkInUrl: false, checkInExecutableName: true }],
    ['selectTimelineTriggers', [from, to], 'select_timeline_triggers',
      { from: '2024-09-09T22:00:00.000Z', to: '2024-09-10T21:59:59.000Z' }],
    ['selectTriggersWithPagination', [from, to, 2, 5], 'select_triggers_with_pagination',
      { from: '2024-09-09T22:00:00.000Z', to: '2024-09-10T21:59:59.000Z', currentPage: 2, limit: 5 }],
    ['selectAllUncategorizedTriggersWithPagination', [], 'select_all_uncategorized_triggers_with_pagination',
      { currentPage: 1, limit: 17 }],
    ['setIsDataCollectionEnabled', [true], 'set_is_data_collection_enabled', { isEnabled: true }],
    ['openUrl', ['https://x.org'], 'open_url', { url: 'https://x.org' }],
    ['deleteCategoryKeyword', [3, 9], 'delete_category_keyword', { categoryId: 3, keywordId: 9 }],
  ])('%s', async (name, args, command, sent) => {
    answers[command] = command === 'select_timeline_triggers' ? [0, 0, []]
      : command.includes('pagination') ? [0, []] : null;
    await c[name](...args);
    expect(calls).toEqual([[command, sent]]);
  });
});

describe('answers', () => {
  test('trigger pages are reshaped and their dates parsed', async () => {
    answers.select_triggers_with_pagination = [4, [{ ...row }]];
    const view = await c.selectTriggersWithPagination(from, to);
    expect(view.pageCount).toBe(4);
    expect(view.triggers[0].dateTo).toEqual(new Date('2024-09-10T08:00:05.120Z'));

    answers.select_all_uncategorized_triggers_with_pagination = [31, [{ ...row }]];
    const unc = await c.selectAllUncategorizedTriggersWithPagination();
    expect(unc.count).toBe(31);

    answers.select_keyword_triggers_with_pagination = [2, [{ ...row }]];
    const [pages, rows] = await c.selectKeywordTriggersWithPagination(5);
    expect(pages).toBe(2);
    expect(rows[0].dateFrom).toBeInstanceOf(Date);

    answers.select_timeline_triggers = [100, 60, [{ dateFrom: row.dateFrom, dateTo: row.dateTo,
      seconds: 5, isProductive: null, isFocused: false }]];
    const timeline = await c.selectTimelineTriggers(from, to);
    expect(timeline.totalSeconds).toBe(100);
    expect(timeline.maxSeconds).toBe(60);
    expect(timeline.triggers[0].dateFrom).toBeInstanceOf(Date);
  });

  test('failures reject with the native text; edits resolve with nothing', async () => {
    answers.insert_category = new Error('UNIQUE constraint failed: categories.name');
    await expect(c.insertCategory('x')).rejects.toBe('UNIQUE constraint failed: categories.name');
    answers.update_keywords = 'ignored';
    await expect(c.updateKeywords([])).resolves.toBeUndefined();
  });
});

describe('toast wrappers', () => {
  const command = { exportDatabase: 'export_database', importDatabase: 'import_database', exportPanics: 'export_panics' };
  test.each([
    ['exportDatabase', 'Exporting Database', '/tmp/x.db', 'Database Exported Successfully!', 'Operation Cancelled.'],
    ['importDatabase', 'Importing Database', '/tmp/x.db', 'Database Imported Successfully!', 'Operation Cancelled.'],
    ['exportPanics', 'Exporting Crash Logs', '/tmp/p.json', 'Crash Logs Exported to /tmp/p.json',
      'No Crash Logs found to export, yay!'],
  ])('%s', async (name, loading, path, done, cancelled) => {
    const outcome = async (answer) => {
      toasts.length = 0;
      answers[command[name]] = answer;
      c[name]();
      await vi.waitFor(() => expect(toasts.length).toBe(2));
      expect(toasts[0].slice(0, 2)).toEqual(['loading', loading]);
      return toasts[1];
    };
    expect((await outcome(path)).slice(0, 2)).toEqual(['success', done]);
    expect((await outcome(null)).slice(0, 2)).toEqual(['success', cancelled]);
    expect((await outcome(new Error('disk full'))).slice(0, 2)).toEqual(['error', 'Something went wrong!']);
  });

  test('a refused import says why, in plain words', async () => {
    answers.import_database = new Error('file is not a database');
    c.importDatabase();
    await vi.waitFor(() => expect(toasts.length).toBe(2));
    expect(toasts[1][2].description).toBe('The chosen file is not a Tamolu database.');
  });
});
