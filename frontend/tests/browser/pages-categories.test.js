import { after, afterEach, beforeEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, refusal, screenshotPath, startApp, waitFor } from './harness.js';
import { FUN, FUN_SECONDS, SPARE, WEEK_DAYS, WORK, seedAll, workSeconds } from './pages-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };

const tileNames = (page) => page.$$eval('[data-testid="category-grid"] a', (as) => as.map((a) => a.textContent.trim()));

async function searchFor(app, text, expected) {
  await app.page.fill('input[placeholder="Search"]', text);
  await waitFor(async () => JSON.stringify(await tileNames(app.page)) === JSON.stringify(expected), `tiles for "${text}"`);
}

describe('categories list', () => {
  let app;
  let ids;
  beforeEach(async () => {
    app = await startApp({ store: answered });
    ids = await seedAll(app.host);
  });
  afterEach(() => app.close());

  it('searches by a literal, case-insensitive part of the name and never lists Uncategorized or Focus', async () => {
    await app.goto('/categories');
    await app.page.waitForSelector(`[data-testid="category-grid"] a:has-text("${WORK.category}")`);
    const all = await tileNames(app.page);
    assert.ok(all.includes(SPARE.category));
    assert.ok(!all.includes('Uncategorized') && !all.includes('Focus'));
    await app.page.screenshot({ path: screenshotPath('pages-categories-light.png') });

    await searchFor(app, 'FIXTURE', [WORK.category, FUN.category, SPARE.category]);
    await searchFor(app, 'e w', [WORK.category]);
    // "_" and "%" are searched as typed, not as patterns.
    await searchFor(app, 'e_w', []);
    await searchFor(app, '%', []);
    await searchFor(app, 'focus', []);
    await searchFor(app, '', all);
  });

  it('creates a category and opens it; an empty name sends nothing and a taken name shows "Already exists"', async () => {
    await app.goto('/categories');
    await app.page.click('button:has-text("Add Category")');
    const dialog = await app.page.waitForSelector('[role="dialog"]');
    assert.match(await dialog.textContent(), /Add a new category that'll be tracked across your activities/);
    const sent = () => app.commands.filter((c) => c === 'insert_category').length;

    await app.page.click('button:has-text("Save changes")');
    await app.settled();
    assert.equal(sent(), 0);
    assert.notEqual(await app.page.$('[role="dialog"]'), null);

    await app.page.fill('#keyword', WORK.category);
    await app.page.click('button:has-text("Save changes")');
    await app.page.waitForSelector('[role="dialog"] >> text=Already exists');
    // The mark belongs to the name it was shown for.
    await app.page.fill('#keyword', 'Fixture New');
    await app.page.waitForSelector('[role="dialog"] >> text=Already exists', { state: 'detached' });

    await app.page.click('button:has-text("Save changes")');
    await app.page.waitForURL(/\/categories\/\d+$/);
    const id = Number(new URL(app.page.url()).pathname.split('/').pop());
    assert.deepEqual(await app.host.must({ cmd: 'select_category_by_id', args: { id } }), { id, name: 'Fixture New' });
    await app.page.waitForSelector('[data-testid="name-chip"]:has-text("Fixture New")');
  });
});

describe('categories list: a failed save', () => {
  let app;
  afterEach(() => app.close());

  // "Already exists" goes by the kind the native side gives a taken name,
  // not by its text: another failure may read the same.
  const EXECUTE_TEXT = 'Execute returned results - did you mean to call query?';

  it('shows the error, not "Already exists", for a locked database or a text that only reads like a taken name, and a reopened dialog no mark', async () => {
    app = await startApp({
      store: answered,
      answers: {
        insert_category: (args) => {
          if (args.categoryName === 'Fixture Locked') throw refusal('database is locked', 'busy');
          if (args.categoryName === 'Fixture Odd') throw EXECUTE_TEXT;
          return app.host.command('insert_category', args).then((answer) => {
            if ('err' in answer) throw refusal(answer.err, answer.kind);
            return answer.ok;
          });
        },
      },
    });
    await seedAll(app.host);
    await app.goto('/categories');
    await app.page.click('button:has-text("Add Category")');
    for (const [name, text] of [
      ['Fixture Locked', 'database is locked'],
      ['Fixture Odd', EXECUTE_TEXT],
    ]) {
      await app.page.fill('#keyword', name);
      await app.page.click('button:has-text("Save changes")');
      await app.page.waitForSelector(`[data-sonner-toast]:has-text("${text}")`);
      assert.equal(await app.page.$('[data-testid="category-error"]'), null, name);
    }

    await app.page.fill('#keyword', WORK.category);
    await app.page.click('button:has-text("Save changes")');
    await app.page.waitForSelector('[data-testid="category-error"]:has-text("Already exists")');
    await app.page.keyboard.press('Escape');
    await app.page.waitForSelector('[role="dialog"]', { state: 'detached' });
    await app.page.click('button:has-text("Add Category")');
    await app.page.waitForSelector('[role="dialog"]');
    assert.equal(await app.page.$('[data-testid="category-error"]'), null);
  });
});

describe('category page', () => {
  let app;
  let ids;
  beforeEach(async () => {
    app = await startApp({ store: answered });
    ids = await seedAll(app.host);
  });
  afterEach(() => app.close());

  it('charts the range day by day, its first day included, and sums it', async () => {
    await app.goto(`/categories/${ids[WORK.category]}`);
    await app.page.waitForSelector(`[data-testid="keyword-tile"]:has-text("${WORK.keyword}")`);
    // Today minus 7 days to today: 8 days, the oldest without activity.
    await waitFor(
      async () => (await app.page.$$('circle[data-point="seconds"]')).length === WEEK_DAYS,
      'a point per day with a total',
    );
    let total = 0;
    for (let k = 0; k < WEEK_DAYS; k += 1) total += workSeconds(k);
    const expected = `${Math.floor(total / 3600)}h ${Math.floor((total % 3600) / 60)}m`;
    assert.equal((await app.page.textContent('[data-testid="range-total"]')).trim(), expected);
    assert.equal(app.commands.filter((c) => c === 'select_category_reports').length, WEEK_DAYS + 1);
    // The quick day calls all go out before the slow activity page, which
    // the native side would otherwise answer first.
    const asked = app.commands.filter((c) => c === 'select_category_reports' || c === 'select_category_triggers_with_pagination');
    assert.equal(asked.indexOf('select_category_triggers_with_pagination'), WEEK_DAYS + 1);

    // The activity of its keywords, one row per span.
    await waitFor(async () => (await app.page.$$('[data-testid="activity-table"] tbody tr')).length === WEEK_DAYS, 'the activity rows');
    await app.page.evaluate(() => document.fonts.ready);
    await app.page.screenshot({ path: screenshotPath('pages-category-light.png') });
    await app.page.$eval('main > div', (e) => e.scrollTo(0, e.scrollHeight));
    await app.page.screenshot({ path: screenshotPath('pages-category-lower-light.png') });
  });

  it('renames, refuses an empty name and filters keywords', async () => {
    const id = ids[WORK.category];
    await app.host.must({
      cmd: 'insert_category_keyword',
      args: { categoryId: id, keyword: 'zqxspare', isProductive: null, submitted: true, checkInTitle: true, checkInUrl: false, checkInExecutableName: false },
    });
    await app.goto(`/categories/${id}`);
    await app.page.waitForSelector('[data-testid="keyword-tile"]:has-text("zqxspare")');

    await app.page.fill('input[placeholder="Search Keyword"]', 'SPARE');
    await waitFor(async () => (await app.page.$$('[data-testid="keyword-tile"]')).length === 1, 'one tile');
    await app.page.fill('input[placeholder="Search Keyword"]', 'nothing like it');
    await app.page.waitForSelector('text=No Keywords Found');
    await app.page.fill('input[placeholder="Search Keyword"]', '');

    await app.page.click('button[aria-label="Rename"]');
    await app.page.fill('input[aria-label="Category name"]', '');
    await app.page.click('button[aria-label="Save name"]');
    await app.settled();
    assert.notEqual(await app.page.$('input[aria-label="Category name"]'), null);
    assert.equal(app.commands.includes('update_categories'), false);

    // A name another category has is refused; the field stays.
    await app.page.fill('input[aria-label="Category name"]', FUN.category);
    await app.page.click('button[aria-label="Save name"]');
    await app.waitForAnswers('update_categories');
    assert.notEqual(await app.page.$('input[aria-label="Category name"]'), null);

    await app.page.fill('input[aria-label="Category name"]', 'Fixture Renamed');
    await app.page.click('button[aria-label="Save name"]');
    await app.page.waitForSelector('[data-testid="name-chip"]:has-text("Fixture Renamed")');
    assert.deepEqual(await app.host.must({ cmd: 'select_category_by_id', args: { id } }), { id, name: 'Fixture Renamed' });
  });

  it('appends a keyword added through the dialog to the tiles', async () => {
    const id = ids[SPARE.category];
    await app.goto(`/categories/${id}`);
    await app.page.waitForSelector('text=No Keywords Found');
    await app.page.click('button:has-text("Add Keyword")');
    assert.equal(await app.page.$('[role="dialog"] [role="combobox"]'), null);
    await app.page.fill('[role="dialog"] #keyword', 'zqxnew');
    await app.page.click('[role="dialog"] button:has-text("Save changes")');
    await app.page.waitForSelector('[data-testid="keyword-tile"]:has-text("zqxnew")');
    const linked = await app.host.must({ cmd: 'select_category_keywords', args: { categoryId: id } });
    assert.deepEqual(linked.map((k) => k.keyword), ['zqxnew']);
  });

  it('asks nothing for the route id "null"', async () => {
    await app.goto('/categories/null');
    await app.page.waitForSelector('[data-testid="name-chip"]:has-text("Uncategorized")');
    await app.settled();
    assert.equal(await app.page.$('button[aria-label="Rename"]'), null);
    assert.equal((await app.page.textContent('[data-testid="range-total"]')).trim(), '0s');
    assert.equal(app.commands.some((c) => c.startsWith('select_category')), false);
  });
});
