// Home's activity table starts on its first page for another day and for
// another selection on the timeline, whichever page the last one showed.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp } from './harness.js';
import { dragAcross, feed, manySpans } from './home-fixture.js';
import { isoDay, localDay } from './pages-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };

const currentPage = (page) =>
  page.$eval('[data-testid="pagination"] [aria-current="page"]', (b) => Number(b.dataset.page));
const firstTitle = (page) =>
  page.$eval('[data-testid="activity-table"] tr[data-trigger] [data-cell="title"]', (c) => c.textContent.trim());

async function showPage(app, number) {
  await app.page.click(`[data-testid="pagination"] button[data-page="${number}"]`);
  await app.page.waitForSelector(`[data-testid="pagination"] [aria-current="page"][data-page="${number}"]`);
  await app.settled();
}

describe("Home's activity table", () => {
  let app;
  afterEach(() => app.close());

  it('goes back to page 1 when the day or the timeline selection changes', async () => {
    app = await startApp({ store: answered });
    const yesterday = localDay(-1);
    // Yesterday: 41 spans (the last one ends this morning), three pages.
    // Today: 60 more, four pages, in one block on the timeline.
    await feed(app.host, manySpans(40), yesterday);
    await feed(app.host, manySpans(60));
    const { page } = app;
    await app.goto('/');
    await page.waitForSelector('.timeline-trigger');
    await app.settled();

    await showPage(app, 4);
    await page.click('[data-testid="day-picker"]');
    await page.click(`[data-bits-day][data-value="${isoDay(yesterday)}"]`);
    await page.waitForFunction(
      () => document.querySelector('[data-testid="activity-table"] [data-cell="title"]')?.textContent.trim() === 'Document 40',
    );
    await app.settled();
    assert.equal(await currentPage(page), 1);

    await page.click('[data-testid="day-picker"]');
    await page.click(`[data-bits-day][data-value="${isoDay(localDay(0))}"]`);
    await page.waitForFunction(
      () => document.querySelector('[data-testid="activity-table"] [data-cell="title"]')?.textContent.trim() === 'Document 59',
    );
    await app.settled();
    await showPage(app, 4);

    // A drag across the block selects its spans.
    const block = page.locator('.timeline-trigger').last();
    await block.scrollIntoViewIfNeeded();
    await dragAcross(page, await block.boundingBox(), 2);
    await page.waitForSelector('.timeline-trigger[data-selected="true"]');
    await app.settled();
    assert.equal(await currentPage(page), 1);
    assert.equal(await firstTitle(page), 'Document 59');
  });
});
