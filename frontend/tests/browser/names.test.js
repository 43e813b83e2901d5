// Names and times a user must be able to read: long names cut on screen are
// named in full in their hover hint, the report lists use the room they have,
// tables over several days show the day, and every page has a title.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp } from './harness.js';
import { LONG_CATEGORY, LONG_KEYWORD, seedRealisticWeek } from './week-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };
const viewport = { width: 1400, height: 968 };

// Whether the element's text is cut, and the text its hover hint gives.
const cutAndTitle = (page, selector) =>
  page.$eval(selector, (e) => {
    const named = e.closest('[data-hint]');
    return { cut: e.scrollWidth > e.clientWidth, title: named?.getAttribute('data-hint') ?? null };
  });

describe('names and times', () => {
  let app;
  afterEach(() => app.close());

  it('names cut on screen carry their full text in a hover hint', async () => {
    app = await startApp({ store: answered, viewport });
    const { keywordId } = await seedRealisticWeek(app.host);

    await app.goto('/categories');
    const tile = `[data-testid="category-grid"] a:has-text("Client Projects") span`;
    await app.page.waitForSelector(tile);
    assert.deepEqual(await cutAndTitle(app.page, tile), { cut: true, title: LONG_CATEGORY });

    await app.goto(`/keywords/${keywordId}`);
    const linked = '[data-testid="category-tile"] span';
    await app.page.waitForSelector(linked);
    assert.deepEqual(await cutAndTitle(app.page, linked), { cut: true, title: LONG_CATEGORY });
    await app.page.waitForSelector('[data-testid="activity-table"] tr[data-trigger]');
    const cells = await app.page.$eval('[data-testid="activity-table"] tr[data-trigger]', (row) =>
      ['app', 'title', 'url'].map((cell) => {
        const e = row.querySelector(`[data-cell="${cell}"]`);
        return e.getAttribute('data-hint') ?? e.querySelector('[data-hint]')?.getAttribute('data-hint');
      }),
    );
    assert.deepEqual(cells, [
      LONG_KEYWORD,
      'Engineering handbook: release checklist',
      `https://${LONG_KEYWORD}/release/checklist`,
    ]);
  });

  it('the report lists show a name in full where the row has room for it', async () => {
    app = await startApp({ store: answered, viewport });
    await seedRealisticWeek(app.host);
    await app.goto('/reports');
    const name = `[data-testid="keyword-reports"] [data-part="name"]:text-is("${LONG_KEYWORD}")`;
    await app.page.waitForSelector(name);
    assert.deepEqual(await cutAndTitle(app.page, name), { cut: false, title: LONG_KEYWORD });
  });

  it('tables over several days show the day of each span, the day view its time only', async () => {
    app = await startApp({ store: answered, viewport });
    const { keywordId } = await seedRealisticWeek(app.host);
    const monthDay = (offset) => {
      const d = new Date();
      d.setDate(d.getDate() + offset);
      return d.toLocaleDateString(undefined, { month: 'short', day: 'numeric' });
    };
    const times = (page, selector) => page.$$eval(selector, (all) => all.map((e) => e.textContent.trim()));

    await app.goto(`/keywords/${keywordId}`);
    await app.page.waitForSelector('[data-testid="activity-table"] tr[data-trigger]');
    const keywordTimes = await times(app.page, '[data-testid="activity-table"] [data-cell="time"]');
    assert.ok(keywordTimes[0].startsWith(monthDay(0)), keywordTimes[0]);
    assert.ok(keywordTimes[1].startsWith(monthDay(-1)), keywordTimes[1]);

    await app.goto('/');
    await app.page.click('[data-testid="uncategorized-button"]');
    await app.page.waitForSelector('[data-testid="uncategorized-dialog"] tr[data-trigger]');
    const dialogTimes = await times(app.page, '[data-testid="uncategorized-dialog"] [data-cell="time"]');
    assert.ok(dialogTimes.some((t) => t.startsWith(monthDay(-1))), dialogTimes.join(' | '));
    await app.page.keyboard.press('Escape');

    const dayTimes = await times(app.page, '[data-testid="activity-table"] [data-cell="time"]');
    assert.ok(dayTimes.length > 0);
    for (const t of dayTimes) assert.match(t, /^\d{1,2}:\d{2}:\d{2}\s[AP]M$/);
  });

  it('every page has a document title of its own', async () => {
    app = await startApp({ store: answered });
    const titles = [];
    for (const address of ['/', '/reports', '/categories', '/categories/3', '/keywords', '/keywords/11', '/settings', '/no/such/page']) {
      await app.goto(address);
      await app.page.waitForFunction(() => document.title !== '');
      titles.push(await app.page.title());
    }
    assert.deepEqual(titles, [
      'Home – Tamolu',
      'Reports – Tamolu',
      'Categories – Tamolu',
      'Category – Tamolu',
      'Keywords – Tamolu',
      'Keyword – Tamolu',
      'Settings – Tamolu',
      'Error 404 – Tamolu',
    ]);
  });
});
