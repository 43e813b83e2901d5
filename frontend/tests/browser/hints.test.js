// Hover hints, tooltips and popovers belong to the page that showed them:
// none is left on screen once the page has changed, however it changed. The
// desktop's web view keeps its own tooltips (from title attributes) until the
// pointer moves, whatever page is shown by then, so no page gives a hint by
// a title attribute: its hints are drawn in the page.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp } from './harness.js';
import { dialogs, open, pages, settle } from './screen-pages.js';
import { LONG_CATEGORY, seedRealisticWeek } from './week-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };
const viewport = { width: 1366, height: 768 };

// The elements of the page that carry a title attribute, in short.
const titled = (page) =>
  page.$$eval('body [title]', (all) => all.map((e) => `<${e.tagName.toLowerCase()} title="${e.getAttribute('title')}">`));

const ACTIVITY_ROW = '[data-testid="activity-table"] tr[data-trigger]';

describe('hover hints', () => {
  let app;
  afterEach(() => app.close());

  it('are never given by a title attribute, on any page or dialog', async () => {
    app = await startApp({ store: answered, viewport });
    const ids = await seedRealisticWeek(app.host);
    for (const [name, address, ready] of pages(ids)) {
      await app.goto(address);
      await settle(app.page, ready);
      assert.deepEqual(await titled(app.page), [], name);
    }
    for (const [name, address, ready, steps] of dialogs(ids)) {
      await open(app, address, ready, steps);
      assert.deepEqual(await titled(app.page), [], name);
    }
  });

  // [what, how the page is reached, what to hover (or click, for a
  // popover), what then shows, how the page changes without the pointer
  // moving].
  const back = (steps) => (app) => app.page.evaluate((steps) => history.go(-steps), steps);
  const toDashboard = (app) => app.emit('updateData', null);
  const REPORTED_KEYWORD = '[data-testid="keyword-reports"] a[href^="/keywords/"]';
  const cases = ({ keywordId }) => {
    // The page before is the reports page; for two keywords' pages one after
    // the other (the page drawn by the same component as the page before),
    // two steps back.
    const fromReports = async (app, link) => {
      await app.page.click('nav a[href="/reports"]');
      await app.page.click(link);
      await settle(app.page, ACTIVITY_ROW);
    };
    const keywordThenAnother = async (app) => {
      await app.goto('/');
      await fromReports(app, `${REPORTED_KEYWORD}[href="/keywords/${keywordId}"]`);
      await fromReports(app, `${REPORTED_KEYWORD}:not([href="/keywords/${keywordId}"]) >> nth=0`);
    };
    return [
      [
        "a category tile's hint, the tray's Open Dashboard",
        async (app) => {
          await app.goto('/categories');
          await settle(app.page, '[data-testid="category-grid"] a');
        },
        { hover: '[data-testid="category-grid"] a:has-text("Client Projects") span' },
        `[data-testid="hover-hint"]:text-is("${LONG_CATEGORY}")`,
        toDashboard,
      ],
      [
        "an activity's title hint on a keyword's page, history back",
        async (app) => {
          await app.goto('/');
          await fromReports(app, `${REPORTED_KEYWORD}[href="/keywords/${keywordId}"]`);
        },
        { hover: `${ACTIVITY_ROW} >> nth=0 >> [data-cell="title"]` },
        '[data-testid="hover-hint"]:has-text("Engineering handbook")',
        back(1),
      ],
      ["the total's tooltip", keywordThenAnother, { hover: '[data-testid="range-total"]' }, '[data-tooltip-content]', back(2)],
      ['the range popover', keywordThenAnother, { click: '[data-testid="range-button"]' }, '[role="dialog"] [role="grid"]', back(2)],
    ];
  };

  it('are gone with the page that showed them', async () => {
    app = await startApp({ store: answered, viewport });
    const ids = await seedRealisticWeek(app.host);
    for (const [what, reach, act, shown, leave] of cases(ids)) {
      await reach(app);
      if (act.hover) await app.page.hover(act.hover);
      else await app.page.click(act.click);
      await app.page.waitForSelector(shown, { state: 'visible' });
      const from = app.page.url();
      await leave(app);
      await app.page.waitForFunction((from) => location.href !== from, from);
      await app.settled();
      assert.equal(await app.page.locator(shown).count(), 0, what);
      assert.equal(await app.page.locator('[data-testid="hover-hint"]').count(), 0, what);
    }
  });
});
