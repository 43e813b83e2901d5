import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp, waitFor } from './harness.js';
import { feed, fixtureSamples } from './home-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };

async function fixtureApp(options = {}) {
  const app = await startApp({ store: answered, ...options });
  await feed(app.host, options.samples ?? fixtureSamples);
  await app.goto('/');
  await app.page.waitForSelector('[data-testid="productivity-summary"]');
  // Home's header moves while its views come in: its buttons are clicked
  // once it is still.
  await app.settled();
  return app;
}

const uncategorizedCount = async (host) =>
  (await host.must({ cmd: 'select_all_uncategorized_triggers_with_pagination', args: { currentPage: 1, limit: 100 } }))[0];

async function openUncategorized(page) {
  await page.click('[data-testid="uncategorized-button"]');
  await page.waitForSelector('[data-testid="uncategorized-dialog"] tr[data-trigger]');
}

async function dialogRows(page) {
  return page.$$eval('[data-testid="uncategorized-dialog"] tr[data-trigger]', (rows) =>
    rows.map((row) => ({
      app: row.querySelector('[data-cell="app"]').textContent.trim(),
      title: row.querySelector('[data-cell="title"]').textContent.trim(),
      url: row.querySelector('[data-cell="url"]').textContent.trim(),
    })),
  );
}

// Picks a category by typing part of its name into the picker's search.
async function pickCategory(page, scope, name) {
  await page.click(`${scope} [data-testid="category-picker"]`);
  await page.fill('[data-command-input]', name);
  await page.click(`[data-command-item]:has-text("${name}")`);
  await page.waitForSelector(`${scope} [data-testid="category-picker"]:has-text("${name}")`);
}

describe('Home: uncategorized activities', () => {
  let app;
  afterEach(() => app.close());

  it('lists the spans without keyword, named by host or file name', async () => {
    app = await fixtureApp();
    await openUncategorized(app.page);
    assert.deepEqual(await dialogRows(app.page), [
      { app: 'obscure-site.example', title: 'Obscure page', url: 'www.obscure-site.example/deep/page' },
      { app: 'zettelpad', title: 'Draft 7', url: '' },
    ]);
    assert.equal(await app.page.$('[data-testid="uncategorized-dialog"] [data-testid="pagination"]'), null);
  });

  it('categorizes a span by its host: the keyword looks in urls and the span leaves the list', async () => {
    app = await fixtureApp();
    const { page, host } = app;
    await openUncategorized(page);
    const row = '[data-testid="uncategorized-dialog"] tr:has-text("Obscure page")';
    await page.click(`${row} button:has-text("Categorize")`);
    const form = '[data-testid="categorize-form"]';
    await page.waitForSelector(form);
    // Save without a category does nothing.
    await page.click(`${form} button:has-text("Save")`);
    await pickCategory(page, form, 'Reading');
    await page.click(`${form} [data-testid="keyword-select"]`);
    const options = await page.$$eval('[data-select-item]', (all) => all.map((o) => o.textContent.trim()));
    assert.deepEqual(options, ['firefox', 'obscure-site.example', 'https://www.obscure-site.example/deep/page']);
    await page.click('[data-select-item]:has-text("obscure-site.example") >> nth=0');
    await page.click(`${form} button[aria-label="Productive"]`);
    // Clicking the chosen option again keeps it.
    await page.click(`${form} button[aria-label="Productive"]`);
    await page.click(`${form} button:has-text("Save")`);

    await waitFor(async () => (await dialogRows(page)).length === 1, 'the span to leave the dialog');
    assert.deepEqual((await dialogRows(page)).map((r) => r.title), ['Draft 7']);
    const keywords = await host.must({ cmd: 'select_keywords', args: {} });
    const added = keywords.find((k) => k.keyword === 'obscure-site.example');
    assert.deepEqual(
      [added.checkInTitle, added.checkInUrl, added.checkInExecutableName, added.isProductive],
      [false, true, false, true],
    );
    const linked = await host.must({ cmd: 'select_keyword_categories', args: { keywordId: added.id } });
    assert.deepEqual(linked.map((c) => c.name), ['Reading']);
    assert.equal(await uncategorizedCount(host), 1);
  });

  it('closes the dialog and hides its button once the last span is categorized', async () => {
    app = await fixtureApp({ samples: fixtureSamples.slice(4, 6).concat([fixtureSamples[7]]) });
    const { page } = app;
    await openUncategorized(page);
    assert.equal((await dialogRows(page)).length, 1);
    await page.click('[data-testid="uncategorized-dialog"] button:has-text("Categorize")');
    const form = '[data-testid="categorize-form"]';
    await pickCategory(page, form, 'Writing');
    await page.click(`${form} [data-testid="keyword-select"]`);
    await page.click('[data-select-item]:has-text("zettelpad")');
    await page.click(`${form} button:has-text("Save")`);
    await page.waitForSelector('[data-testid="uncategorized-dialog"]', { state: 'detached' });
    await page.waitForSelector('[data-testid="uncategorized-button"]', { state: 'detached' });
    const keyword = (await app.host.must({ cmd: 'select_keywords', args: {} })).find((k) => k.keyword === 'zettelpad');
    assert.deepEqual([keyword.checkInUrl, keyword.checkInExecutableName, keyword.isProductive], [false, true, null]);
  });

  it('deletes all uncategorized activity after the confirmation', async () => {
    app = await fixtureApp();
    const { page, host } = app;
    await openUncategorized(page);
    await page.click('[data-testid="delete-uncategorized"]');
    await page.waitForSelector('text=Are you absolutely sure?');
    assert.notEqual(
      await page.$('text=This action cannot be undone. This will permanently delete all of your uncategorized activities.'),
      null,
    );
    await page.click('button:has-text("Cancel")');
    await page.waitForSelector('text=Are you absolutely sure?', { state: 'detached' });
    assert.equal(await uncategorizedCount(host), 2);

    await page.click('[data-testid="delete-uncategorized"]');
    await page.click('[data-testid="confirm-delete"]');
    await page.waitForSelector('[data-testid="uncategorized-button"]', { state: 'detached' });
    assert.equal(await uncategorizedCount(host), 0);
    assert.equal(await page.$('[data-sonner-toast]'), null);
  });

  it('shows the day without the deleted spans: the table and the timeline ask again', async () => {
    app = await fixtureApp();
    const { page } = app;
    const titles = () =>
      page.$$eval('[data-testid="activity-table"] tr[data-trigger] [data-cell="title"]', (cells) =>
        cells.map((c) => c.textContent.trim()),
      );
    await waitFor(async () => (await titles()).includes('Obscure page'), 'the uncategorized span in the table');
    const asked = (cmd) => app.commands.filter((c) => c === cmd).length;
    const before = { timeline: asked('select_timeline_triggers'), report: asked('select_daily_productivity_reports') };

    await openUncategorized(page);
    await page.click('[data-testid="delete-uncategorized"]');
    await page.click('[data-testid="confirm-delete"]');
    await page.waitForSelector('[data-testid="uncategorized-button"]', { state: 'detached' });
    await waitFor(async () => {
      const shown = await titles();
      return shown.length > 0 && !shown.includes('Obscure page') && !shown.includes('Draft 7');
    }, 'the table without the deleted spans');
    assert.ok(asked('select_timeline_triggers') > before.timeline);
    assert.ok(asked('select_daily_productivity_reports') > before.report);
  });

  it('reports a failed deletion in a toast and keeps the dialog', async () => {
    app = await fixtureApp({
      answers: {
        delete_all_uncategorized_triggers: () => {
          throw 'database is locked';
        },
      },
    });
    const { page } = app;
    await openUncategorized(page);
    await page.click('[data-testid="delete-uncategorized"]');
    await page.click('[data-testid="confirm-delete"]');
    await page.waitForSelector(
      '[data-sonner-toast]:has-text("Something went wrong whilst trying to delete all uncategorized activity.")',
    );
    assert.equal((await dialogRows(page)).length, 2);
    assert.equal(await page.isDisabled('[data-testid="delete-uncategorized"]'), false);
  });

  it('pages 250 spans a hundred at a time', async () => {
    const samples = [];
    for (let i = 0; i <= 250; i++) {
      samples.push({ at: [6 + Math.floor(i / 60), i % 60], title: `Scratch ${i}`, url: null, executable_name: '/opt/q/qqq' });
    }
    app = await fixtureApp({ samples });
    const { page } = app;
    await openUncategorized(page);
    const control = '[data-testid="uncategorized-dialog"] [data-testid="pagination"]';
    assert.deepEqual(
      await page.$$eval(`${control} [data-page]`, (all) => all.map((b) => b.textContent.trim())),
      ['1', '2', '3'],
    );
    // The rows are drawn a slice a frame.
    await waitFor(async () => (await dialogRows(page)).length === 100, 'the first page drawn');
    await page.click(`${control} [data-page="3"]`);
    await waitFor(async () => (await dialogRows(page)).length === 50, 'the last page');
  });
});

describe('Home: add-keyword dialog', () => {
  let app;
  afterEach(() => app.close());

  const dialog = '[data-testid="add-keyword-dialog"]';

  async function openDialog(page) {
    await page.click('button:has-text("Add Keyword")');
    await page.waitForSelector(dialog);
  }

  it('saves a new keyword with its settings and re-matches past activity', async () => {
    app = await fixtureApp();
    const { page, host } = app;
    await openDialog(page);
    // Without a category or a text nothing is sent.
    await page.click(`${dialog} button:has-text("Save changes")`);
    await pickCategory(page, dialog, 'Writing');
    await page.click(`${dialog} button:has-text("Save changes")`);
    assert.equal(app.commands.includes('insert_category_keyword'), false);

    await page.fill('#keyword', 'Draft');
    await page.click(`${dialog} button[aria-label="Unproductive"]`);
    assert.equal(await page.$eval(dialog, (e) => getComputedStyle(e).borderBottomColor), 'rgb(251, 113, 133)');
    await page.click('label[for="check-in-title"]');
    await page.click('label[for="is-private-keyword"]');
    await page.click('label[for="rematch-past-data"]');
    await page.click(`${dialog} button:has-text("Save changes")`);
    await page.waitForSelector(dialog, { state: 'detached' });

    const keyword = (await host.must({ cmd: 'select_keywords', args: {} })).find((k) => k.keyword === 'Draft');
    assert.deepEqual(
      [keyword.checkInTitle, keyword.checkInUrl, keyword.checkInExecutableName, keyword.isProductive],
      [true, false, false, false],
    );
    assert.ok(app.commands.includes('match_past_triggers'));
    // "Draft 7" now matches, so only the browser span stays uncategorized.
    assert.equal(await uncategorizedCount(host), 1);

    // The dialog keeps what was entered.
    await openDialog(page);
    assert.equal(await page.inputValue('#keyword'), 'Draft');
    assert.equal(await page.getAttribute('#check-in-title', 'data-state'), 'checked');
  });

  it('links a taken keyword unchanged, and says "Already exists" when the save fails', async () => {
    app = await fixtureApp();
    const { page, host } = app;
    await openDialog(page);
    await pickCategory(page, dialog, 'Writing');
    await page.fill('#keyword', 'github.com');
    await page.click(`${dialog} button[aria-label="Unproductive"]`);
    await page.click(`${dialog} button:has-text("Save changes")`);
    await page.waitForSelector(dialog, { state: 'detached' });
    const github = (await host.must({ cmd: 'select_keywords', args: {} })).find((k) => k.keyword === 'github.com');
    assert.equal(github.isProductive, true);
    const names = (await host.must({ cmd: 'select_keyword_categories', args: { keywordId: github.id } })).map((c) => c.name);
    assert.ok(names.includes('Writing') && names.includes('Code'), names.join(', '));

    // A category that went away in the meantime makes the save fail: the
    // error, not "Already exists".
    await openDialog(page);
    const writing = (await host.must({ cmd: 'select_categories', args: {} })).find((c) => c.name === 'Writing');
    await host.must({ cmd: 'delete_category', args: { categoryId: writing.id } });
    await page.fill('#keyword', 'a brand new keyword');
    await page.click(`${dialog} button:has-text("Save changes")`);
    await page.waitForSelector('[data-sonner-toast]:has-text("FOREIGN KEY constraint failed")');
    assert.equal(await page.$(`${dialog} [data-testid="keyword-error"]`), null);
    assert.equal(await page.isDisabled(`${dialog} button:has-text("Save changes")`), false);
    assert.equal(
      (await host.must({ cmd: 'select_keywords', args: {} })).some((k) => k.keyword === 'a brand new keyword'),
      false,
    );
  });

  it('the picker names the category a save uses, after a save and after closing', async () => {
    app = await fixtureApp();
    const { page, host } = app;
    const picker = `${dialog} [data-testid="category-picker"]`;
    const categoriesOf = async (text) => {
      const k = (await host.must({ cmd: 'select_keywords', args: {} })).find((row) => row.keyword === text);
      return (await host.must({ cmd: 'select_keyword_categories', args: { keywordId: k.id } })).map((c) => c.name);
    };
    await openDialog(page);
    await pickCategory(page, dialog, 'Writing');
    await page.fill('#keyword', 'zqxfirst');
    await page.click(`${dialog} button:has-text("Save changes")`);
    await page.waitForSelector(dialog, { state: 'detached' });

    await openDialog(page);
    assert.equal((await page.textContent(picker)).trim(), 'Writing');
    await page.keyboard.press('Escape');
    await page.waitForSelector(dialog, { state: 'detached' });
    await openDialog(page);
    assert.equal((await page.textContent(picker)).trim(), 'Writing');
    await page.fill('#keyword', 'zqxsecond');
    await page.click(`${dialog} button:has-text("Save changes")`);
    await page.waitForSelector(dialog, { state: 'detached' });
    assert.deepEqual(await categoriesOf('zqxfirst'), ['Writing']);
    assert.deepEqual(await categoriesOf('zqxsecond'), ['Writing']);
  });

  // What a failed save shows: "Already exists" only for a text the
  // category holds already, the error toast for anything else; the mark
  // goes when the text changes or the dialog opens again.
  const failures = [
    { name: 'a text the category holds', keyword: 'zqxheld', answers: {}, mark: true, toast: null },
    {
      name: 'a locked database',
      keyword: 'zqxlocked',
      answers: {
        insert_category_keyword: () => {
          throw 'database is locked';
        },
      },
      mark: false,
      toast: 'database is locked',
    },
  ];
  for (const c of failures) {
    it(`a failed save for ${c.name}`, async () => {
      app = await fixtureApp({ answers: c.answers });
      const { page, host } = app;
      const writing = (await host.must({ cmd: 'select_categories', args: {} })).find((row) => row.name === 'Writing');
      await host.must({
        cmd: 'insert_category_keyword',
        args: {
          categoryId: writing.id,
          keyword: 'zqxheld',
          isProductive: null,
          submitted: true,
          checkInTitle: true,
          checkInUrl: false,
          checkInExecutableName: false,
        },
      });
      await openDialog(page);
      await pickCategory(page, dialog, 'Writing');
      await page.fill('#keyword', c.keyword);
      await page.click(`${dialog} button:has-text("Save changes")`);
      const mark = `${dialog} [data-testid="keyword-error"]:has-text("Already exists")`;
      if (c.toast) await page.waitForSelector(`[data-sonner-toast]:has-text("${c.toast}")`);
      if (c.mark) await page.waitForSelector(mark);
      await waitFor(async () => !(await page.isDisabled(`${dialog} button:has-text("Save changes")`)), 'the save to end');
      assert.equal((await page.$(mark)) !== null, c.mark);
      assert.equal((await page.$('[data-sonner-toast]')) !== null, c.toast !== null);
      if (!c.mark) return;

      await page.fill('#keyword', 'zqxheld2');
      await page.waitForSelector(mark, { state: 'detached' });
      await page.fill('#keyword', 'zqxheld');
      await page.click(`${dialog} button:has-text("Save changes")`);
      await page.waitForSelector(mark);
      await page.keyboard.press('Escape');
      await page.waitForSelector(dialog, { state: 'detached' });
      await openDialog(page);
      assert.equal(await page.$(mark), null);
    });
  }
});
