// Renaming a category or a keyword on its page: the field takes the focus,
// Enter saves, Escape leaves the name as it was, and a blank or taken name
// is refused with the reason beside the field. Adding a category refuses a
// blank name the same way.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp } from './harness.js';
import { FUN, WORK, seedAll } from './pages-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };

const pages = [
  {
    name: 'category page',
    path: (ids) => `/categories/${ids[WORK.category]}`,
    field: 'input[aria-label="Category name"]',
    original: WORK.category,
    taken: FUN.category,
    command: 'update_categories',
    stored: async (app, ids) =>
      (await app.host.must({ cmd: 'select_category_by_id', args: { id: ids[WORK.category] } })).name,
  },
  {
    name: 'keyword page',
    path: (ids) => `/keywords/${ids[WORK.keyword]}`,
    field: 'input[aria-label="Keyword text"]',
    original: WORK.keyword,
    taken: FUN.keyword,
    command: 'update_keywords',
    stored: async (app, ids) =>
      (await app.host.must({ cmd: 'select_keyword_by_id', args: { keywordId: ids[WORK.keyword] } })).keyword,
  },
];

const chip = (text) => `[data-testid="name-chip"]:has-text("${text}")`;

describe('renaming on the details pages', () => {
  let app;
  afterEach(() => app.close());

  for (const p of pages) {
    it(`${p.name}: focus, Enter, Escape, and the reason for a refused name`, async () => {
      app = await startApp({ store: answered });
      const ids = await seedAll(app.host);
      const { page } = app;
      await app.goto(p.path(ids));
      await page.waitForSelector(chip(p.original));
      await app.settled();

      await page.click('button[aria-label="Rename"]');
      await page.waitForSelector(p.field);
      assert.equal(await page.evaluate((f) => document.activeElement === document.querySelector(f), p.field), true);

      const sent = app.commands.filter((c) => c === p.command).length;
      await page.fill(p.field, '   ');
      await page.keyboard.press('Enter');
      await page.waitForSelector('[data-testid="name-error"]:has-text("A name cannot be blank.")');
      await app.settled();
      assert.equal(app.commands.filter((c) => c === p.command).length, sent);

      await page.fill(p.field, p.taken);
      await page.keyboard.press('Enter');
      await page.waitForSelector('[data-testid="name-error"]:has-text("Already exists")');
      assert.notEqual(await page.$(p.field), null);

      await page.keyboard.press('Escape');
      await page.waitForSelector(chip(p.original));
      await app.settled();
      assert.equal(await p.stored(app, ids), p.original);

      await page.click('button[aria-label="Rename"]');
      await page.fill(p.field, 'zqx renamed');
      await page.keyboard.press('Enter');
      await page.waitForSelector(chip('zqx renamed'));
      assert.equal(await page.$('[data-testid="name-error"]'), null);
      assert.equal(await p.stored(app, ids), 'zqx renamed');
    });
  }

  it('Add Category refuses a blank name and says why', async () => {
    app = await startApp({ store: answered });
    await seedAll(app.host);
    await app.goto('/categories');
    await app.page.click('button:has-text("Add Category")');
    await app.page.fill('#keyword', '   ');
    await app.page.click('button:has-text("Save changes")');
    await app.page.waitForSelector('[data-testid="category-error"]:has-text("A name cannot be blank.")');
    await app.settled();
    assert.equal(app.commands.includes('insert_category'), false);
    assert.notEqual(await app.page.$('[role="dialog"]'), null);
  });
});
