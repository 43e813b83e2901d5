// The pages the screenshot tests visit, and how they wait for a page to be
// drawn.

// [file name, address, what shows that the page has loaded]
export const pages = ({ categoryId, keywordId }) => [
  ['home', '/', '.timeline-trigger'],
  ['reports', '/reports', '[data-testid="keyword-reports"] [data-row]'],
  ['categories', '/categories', '[data-testid="category-grid"] a'],
  ['category', `/categories/${categoryId}`, '[data-testid="activity-table"] tr[data-trigger]'],
  ['keywords', '/keywords', '[data-testid="keyword-grid"] a'],
  ['keyword', `/keywords/${keywordId}`, '[data-testid="activity-table"] tr[data-trigger]'],
  ['settings', '/settings', '[data-testid="version"]'],
  ['error', '/no/such/page', 'h1'],
  ['accessibility', '/macos/accessibility', 'h1:has-text("Accessibility Permissions Needed")'],
];

export async function settle(page, ready) {
  await page.waitForSelector(ready);
  await page.evaluate(() => document.fonts.ready);
  // The cards' bars grow for a second when drawn.
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().iterations === Infinity));
}


// Every dialog, popover and open list, on the page it opens from:
// [file name, address, what shows that the page has loaded, steps], each
// step a [control to click, what shows that it opened].
const uncategorized = ['[data-testid="uncategorized-button"]', '[data-testid="uncategorized-dialog"] tr[data-trigger]'];
const categorize = [
  '[data-testid="uncategorized-dialog"] tr[data-trigger] button:has-text("Categorize") >> nth=0',
  '[data-testid="categorize-form"]',
];
const addKeyword = ['button:has-text("Add Keyword")', '[data-testid="add-keyword-dialog"]'];
const categoryList = ['[role="dialog"] [data-testid="category-picker"]', '[data-command-item]'];
const rangePicker = ['[data-testid="range-button"]', '[role="dialog"] [role="grid"]'];
const deleteConfirmation = (control) => [`main button:text-is("${control}")`, '[role="alertdialog"]'];

export const dialogs = ({ categoryId, keywordId }) => [
  ['home-uncategorized', '/', '.timeline-trigger', [uncategorized]],
  ['home-categorize', '/', '.timeline-trigger', [uncategorized, categorize]],
  ['home-categorize-category', '/', '.timeline-trigger', [uncategorized, categorize, categoryList]],
  [
    'home-categorize-keyword',
    '/',
    '.timeline-trigger',
    [uncategorized, categorize, ['[data-testid="keyword-select"]', '[data-select-item]']],
  ],
  ['home-day-picker', '/', '.timeline-trigger', [['[data-testid="day-picker"]', '[role="dialog"] [role="grid"]']]],
  ['home-add-keyword', '/', '.timeline-trigger', [addKeyword, categoryList]],
  ['reports-range', '/reports', '[data-testid="keyword-reports"] [data-row]', [rangePicker]],
  [
    'categories-add',
    '/categories',
    '[data-testid="category-grid"] a',
    [['button:has-text("Add Category")', '[role="dialog"] input']],
  ],
  ['category-add-keyword', `/categories/${categoryId}`, '[data-testid="activity-table"] tr[data-trigger]', [addKeyword]],
  ['category-range', `/categories/${categoryId}`, '[data-testid="activity-table"] tr[data-trigger]', [rangePicker]],
  [
    'category-delete',
    `/categories/${categoryId}`,
    '[data-testid="activity-table"] tr[data-trigger]',
    [deleteConfirmation('Delete')],
  ],
  ['keywords-add', '/keywords', '[data-testid="keyword-grid"] a', [addKeyword, categoryList]],
  [
    'keyword-delete',
    `/keywords/${keywordId}`,
    '[data-testid="activity-table"] tr[data-trigger]',
    [deleteConfirmation('Delete Activites')],
  ],
  ['keyword-range', `/keywords/${keywordId}`, '[data-testid="activity-table"] tr[data-trigger]', [rangePicker]],
  ['settings-delete', '/settings', '[data-testid="version"]', [deleteConfirmation('Delete')]],
  ['settings-import', '/settings', '[data-testid="version"]', [deleteConfirmation('Import')]],
];

// Goes to `address` and opens what `steps` open, each drawn in full.
export async function open(app, address, ready, steps) {
  await app.goto(address);
  await settle(app.page, ready);
  for (const [control, shown] of steps) {
    await app.page.click(control);
    await settle(app.page, shown);
  }
}
