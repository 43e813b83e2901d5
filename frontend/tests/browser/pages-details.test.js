// What the category and keyword pages have in common: they follow the id of
// their address, a tile's remove button takes away that one link, their
// confirmations say what goes, close on success and keep the reason on
// failure, and a long activity list never makes the window scroll.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp, waitFor } from './harness.js';
import { FUN, WEEK_DAYS, WORK, localDay, seedAll } from './pages-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };

// The two pages, with what tells their item apart on screen.
const pages = [
  {
    name: 'keyword page',
    path: (ids, item) => `/keywords/${ids[item.keyword]}`,
    label: (item) => item.keyword,
    linked: '[data-testid="category-tile"]',
    linkedLabel: (item) => item.category,
  },
  {
    name: 'category page',
    path: (ids, item) => `/categories/${ids[item.category]}`,
    label: (item) => item.category,
    linked: '[data-testid="keyword-tile"]',
    linkedLabel: (item) => item.keyword,
  },
];

// Follows a link inside the page, as the router does for a link the user
// clicks, so that the router reuses the page for the other address.
async function followLink(page, href) {
  await page.evaluate((target) => {
    const a = document.createElement('a');
    a.href = target;
    a.textContent = 'go';
    a.dataset.testLink = '';
    document.querySelector('main').append(a);
    a.click();
    a.remove();
  }, href);
}

const chip = (text) => `[data-testid="name-chip"]:has-text("${text}")`;

describe('details pages follow the id of their address', () => {
  let app;
  afterEach(() => app.close());

  for (const p of pages) {
    it(`${p.name}: another id shows the other item, back and forward too`, async () => {
      app = await startApp({ store: answered });
      const ids = await seedAll(app.host);
      const { page } = app;
      await app.goto(p.path(ids, WORK));
      await page.waitForSelector(`${p.linked}:has-text("${p.linkedLabel(WORK)}")`);

      await followLink(page, p.path(ids, FUN));
      await page.waitForURL(new RegExp(`${p.path(ids, FUN)}$`));
      await page.waitForSelector(chip(p.label(FUN)));
      await page.waitForSelector(`${p.linked}:has-text("${p.linkedLabel(FUN)}")`);
      await waitFor(
        async () => (await page.$$(`${p.linked}:has-text("${p.linkedLabel(WORK)}")`)).length === 0,
        'no tile of the first item',
      );

      await page.goBack();
      await page.waitForSelector(chip(p.label(WORK)));
      await page.waitForSelector(`${p.linked}:has-text("${p.linkedLabel(WORK)}")`);
      await page.goForward();
      await page.waitForSelector(chip(p.label(FUN)));
    });
  }

  it('keyword page: an edit after the change of id is stored on the keyword shown', async () => {
    app = await startApp({ store: answered });
    const ids = await seedAll(app.host);
    const { page } = app;
    await app.goto(`/keywords/${ids[WORK.keyword]}`);
    await page.waitForSelector(chip(WORK.keyword));
    await followLink(page, `/keywords/${ids[FUN.keyword]}`);
    await page.waitForSelector(chip(FUN.keyword));
    await page.click('#check-in-browser-url');
    const stored = (keywordId) => app.host.must({ cmd: 'select_keyword_by_id', args: { keywordId } });
    await waitFor(async () => (await stored(ids[FUN.keyword])).checkInUrl === true, 'the check stored on the shown keyword');
    const work = await stored(ids[WORK.keyword]);
    assert.deepEqual([work.keyword, work.checkInUrl], [WORK.keyword, false]);
  });
});

describe('details pages: removing a link', () => {
  let app;
  afterEach(() => app.close());

  // The tile removed from the work item's page, and the names of the links
  // stored once it is gone.
  const links = [
    {
      name: 'category page',
      // A second keyword, whose link goes while the work keyword's stays.
      seed: (app, ids) =>
        app.host.must({
          cmd: 'insert_category_keyword',
          args: {
            categoryId: ids[WORK.category],
            keyword: 'zqxspare',
            isProductive: null,
            submitted: true,
            checkInTitle: true,
            checkInUrl: false,
            checkInExecutableName: false,
          },
        }),
      path: (ids) => `/categories/${ids[WORK.category]}`,
      tile: { testid: 'keyword-tile', label: 'zqxspare', button: 'Remove Keyword' },
      stored: async (app, ids) =>
        (await app.host.must({ cmd: 'select_category_keywords', args: { categoryId: ids[WORK.category] } })).map((k) => k.keyword),
      left: [WORK.keyword],
    },
    {
      name: 'keyword page',
      path: (ids) => `/keywords/${ids[WORK.keyword]}`,
      tile: { testid: 'category-tile', label: WORK.category, button: 'Remove Category' },
      empty: 'No Categories Found',
      stored: async (app, ids) =>
        (await app.host.must({ cmd: 'select_keyword_categories', args: { keywordId: ids[WORK.keyword] } })).map((c) => c.name),
      left: [],
    },
  ];

  for (const l of links) {
    it(`${l.name}: the tile's remove button takes the link away`, async () => {
      app = await startApp({ store: answered });
      const ids = await seedAll(app.host);
      await l.seed?.(app, ids);
      await app.goto(l.path(ids));
      const tile = app.page.locator(`[data-testid="${l.tile.testid}"]`, { hasText: l.tile.label });
      await tile.waitFor();
      await waitFor(async () => (await app.page.$$('[data-testid="activity-table"] tbody tr')).length === WEEK_DAYS, 'the activity');
      await tile.hover();
      await tile.locator(`button[aria-label="${l.tile.button}"]`).click();
      await tile.waitFor({ state: 'detached' });
      if (l.empty) await app.page.waitForSelector(`text=${l.empty}`);
      assert.deepEqual(await l.stored(app, ids), l.left);
    });
  }
});

describe('details pages: the delete confirmation', () => {
  let app;
  afterEach(() => app.close());

  // Each button's command, what its confirmation says and what a success
  // leaves behind.
  const deletions = [
    {
      name: 'keyword page, "Delete Activites"',
      path: (ids) => `/keywords/${ids[WORK.keyword]}`,
      button: 'button:has-text("Delete Activites")',
      command: 'delete_all_trigger_keywords_by_keyword_id',
      text: new RegExp(
        `This action cannot be undone\\. This will permanently delete your Activity Data that's related to the ${WORK.keyword} Keyword and all data related to it\\.`,
      ),
      done: async (app, ids) => {
        await app.page.waitForSelector('[data-testid="activity-table"] >> text=Insufficient Data');
        const [, rows] = await app.host.must({
          cmd: 'select_keyword_triggers_with_pagination',
          args: { keywordId: ids[WORK.keyword], currentPage: 1, limit: 17 },
        });
        assert.deepEqual(rows, []);
      },
    },
    {
      name: 'category page, "Delete"',
      path: (ids) => `/categories/${ids[FUN.category]}`,
      button: 'button:has-text("Delete")',
      command: 'delete_category',
      text: /This action cannot be undone\. This will permanently delete your Category and all data related to it\./,
      // Back on the list, without the category.
      done: async (app) => {
        await app.page.waitForURL(/\/categories$/);
        await app.page.waitForSelector(`[data-testid="category-grid"] a:has-text("${WORK.category}")`);
        const names = await app.page.$$eval('[data-testid="category-grid"] a', (as) => as.map((a) => a.textContent.trim()));
        assert.equal(names.includes(FUN.category), false);
      },
    },
  ];

  for (const d of deletions) {
    it(`${d.name}: says what goes, and closes after the deletion`, async () => {
      app = await startApp({ store: answered });
      const ids = await seedAll(app.host);
      // The list first, so that the category page has a page to go back to.
      await app.goto('/categories');
      await app.page.waitForSelector('[data-testid="category-grid"] a');
      await followLink(app.page, d.path(ids));
      await app.page.click(d.button);
      const alert = await app.page.waitForSelector('[role="alertdialog"]');
      assert.match((await alert.textContent()).replace(/\s+/g, ' '), d.text);
      // Cancel closes it and deletes nothing.
      await app.page.click('[role="alertdialog"] button:has-text("Cancel")');
      await app.page.waitForSelector('[role="alertdialog"]', { state: 'detached' });
      await app.page.click(d.button);
      await app.page.click('[role="alertdialog"] button:has-text("Delete")');
      await d.done(app, ids);
      await app.page.waitForSelector('[role="alertdialog"]', { state: 'detached' });
      assert.equal(app.commands.filter((c) => c === d.command).length, 1);
    });

    it(`${d.name}: stays open with the reason when the deletion fails`, async () => {
      app = await startApp({
        store: answered,
        answers: {
          [d.command]: () => {
            throw 'database is locked';
          },
        },
      });
      const ids = await seedAll(app.host);
      await app.goto(d.path(ids));
      await app.page.click(d.button);
      await app.page.click('[role="alertdialog"] button:has-text("Delete")');
      await app.page.waitForSelector('[role="alertdialog"] [data-testid="delete-error"]:has-text("database is locked")');
      // Opening it again starts without the old reason.
      await app.page.click('[role="alertdialog"] button:has-text("Cancel")');
      await app.page.waitForSelector('[role="alertdialog"]', { state: 'detached' });
      await app.page.click(d.button);
      await app.page.waitForSelector('[role="alertdialog"]');
      assert.equal(await app.page.$('[data-testid="delete-error"]'), null);
    });
  }
});

describe('details pages: a long activity list', () => {
  let app;
  afterEach(() => app.close());

  // 140 spans of the work keyword today: nine pages of 17, so the page
  // control shows an ellipsis.
  async function seedLongDay(host) {
    const day = localDay(0);
    const at = (i) => new Date(day.getFullYear(), day.getMonth(), day.getDate(), 6, 0, i * 10).toISOString();
    for (let i = 0; i <= 140; i += 1) {
      await host.must({
        sample: { title: `${WORK.title} ${i}`, url: null, executable_name: '/usr/bin/zqxeditor', at: at(i) },
      });
    }
  }

  for (const p of pages) {
    it(`${p.name}: the document never outgrows the window`, async () => {
      app = await startApp({ store: answered, viewport: { width: 1200, height: 800 } });
      const ids = await seedAll(app.host);
      await seedLongDay(app.host);
      const { page } = app;
      await app.goto(p.path(ids, WORK));
      await page.waitForSelector('[data-testid="pagination"] >> text=More pages');
      const sizes = await page.evaluate(() => ({
        document: document.scrollingElement.scrollHeight,
        window: window.innerHeight,
      }));
      assert.ok(sizes.document <= sizes.window, `document ${sizes.document} px in a ${sizes.window} px window`);
      // The wheel over the navigation column leaves the window where it is.
      await page.mouse.move(30, 400);
      await page.mouse.wheel(0, 2000);
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      assert.equal(await page.evaluate(() => window.scrollY), 0);
    });
  }
});

// A stale link or a typed address: an id that no item has, or no number at
// all, is the not-found page, with the navigation still there.
describe('details pages for an id that names nothing', () => {
  let app;
  afterEach(() => app.close());

  it('show the not-found page', async () => {
    app = await startApp({ store: answered });
    await seedAll(app.host);
    for (const address of ['/keywords/999999', '/keywords/abc', '/categories/999999', '/categories/12x']) {
      await app.goto(address);
      await app.page.waitForSelector('main h1:text-is("404")');
      assert.equal((await app.page.textContent('main p')).trim(), 'Not Found', address);
      assert.equal(await app.page.$('[data-testid="name-chip"]'), null, address);
      assert.equal(await app.page.title(), 'Error 404 – Tamolu');
      await app.page.waitForSelector('nav a[href="/"]');
    }
  });
});
