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

