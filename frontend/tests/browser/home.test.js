import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, screenshotPath, startApp, waitFor } from './harness.js';
import { dragAcross, feed, fixtureSamples, manySpans, todayAt } from './home-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };

const dayRange = () => ({ from: todayAt(0), to: todayAt(23, 59, 59) });

async function fixtureApp(options = {}) {
  const app = await startApp({ store: answered, ...options });
  await feed(app.host, options.samples ?? fixtureSamples);
  await app.goto('/');
  await app.page.waitForSelector('[data-testid="productivity-summary"]');
  return app;
}

const texts = (page, selector) => page.$$eval(selector, (all) => all.map((e) => e.textContent.trim()));

async function tableRows(page) {
  return page.$$eval('[data-testid="activity-table"] tbody tr[data-trigger]', (rows) =>
    rows.map((row) => {
      const cell = (name) => row.querySelector(`[data-cell="${name}"]`).textContent.trim();
      return {
        app: cell('app'),
        title: cell('title'),
        url: cell('url'),
        keywords: [...row.querySelectorAll('[data-cell="keywords"] a')].map((a) => [
          a.textContent.trim(),
          a.getAttribute('href'),
        ]),
      };
    }),
  );
}

describe('Home: day summary', () => {
  let app;
  afterEach(() => app.close());

  it('shows the four cards, the total and the heading for the fixture day', async () => {
    app = await fixtureApp();
    const { page } = app;
    const card = async (title) => ({
      duration: await page.textContent(`[data-card="${title}"] [data-part="duration"]`),
      share: (await page.textContent(`[data-card="${title}"] [data-part="share"]`)).trim(),
    });
    // 95 minutes: 50 productive (15 of them focused), 20 unproductive and 25
    // neutral, of which 10 matched no keyword.
    assert.deepEqual(await card('Focus'), { duration: '15m', share: '16% of total tracked time' });
    assert.deepEqual(await card('Productive'), { duration: '50m', share: '53% of total tracked time' });
    assert.deepEqual(await card('Neutral'), { duration: '25m', share: '27% of total tracked time' });
    assert.deepEqual(await card('Unproductive'), { duration: '20m', share: '22% of total tracked time' });
    await page.waitForSelector('[data-testid="total-time"]');
    assert.equal((await page.textContent('[data-testid="total-time"]')).trim(), '1h 35m');
    const long = new Date().toLocaleDateString('en-US', { weekday: 'long', month: 'long', day: 'numeric', year: 'numeric' });
    assert.equal((await page.textContent('[data-testid="home-heading"]')).trim(), long);
  });

  it('draws one labelled block per timeline entry, coloured by kind, in proportion to its seconds', async () => {
    app = await fixtureApp();
    const [total, , entries] = await app.host.must({ cmd: 'select_timeline_triggers', args: dayRange() });
    assert.equal(entries.length, 4);
    await app.page.waitForSelector('.timeline-trigger');
    const blocks = await app.page.$$eval('.timeline-trigger', (all) =>
      all.map((b) => ({
        label: b.textContent.trim(),
        width: b.getBoundingClientRect().width,
        bar: getComputedStyle(b.querySelector('.timeline-bar')).backgroundColor,
      })),
    );
    assert.deepEqual(
      blocks.map((b) => b.label),
      ['30m', '15m', '20m', '25m'],
    );
    assert.deepEqual(
      blocks.map((b) => b.bar),
      ['rgb(45, 212, 191)', 'rgb(56, 189, 248)', 'rgb(251, 113, 133)', blocks[3].bar],
    );
    assert.notEqual(blocks[3].bar, 'rgb(45, 212, 191)');
    // Widths keep the proportion of the seconds (the gaps aside).
    const ratio = blocks[0].width / blocks[1].width;
    assert.ok(Math.abs(ratio - entries[0].seconds / entries[1].seconds) < 0.05, `ratio ${ratio}`);
    assert.equal(total, 5700);
  });

  it('narrows the activity table to the blocks a drag touches, and a press clears it', async () => {
    app = await fixtureApp();
    const { page } = app;
    await page.waitForSelector('.timeline-trigger');
    assert.equal((await tableRows(page)).length, 7);
    const categoriesBefore = await texts(page, '[data-testid="category-reports"] [data-part="name"]');

    const box = await page.locator('.timeline-trigger').nth(2).boundingBox();
    const y = box.y + box.height / 2;
    await dragAcross(page, box, 5);

    await waitFor(async () => (await tableRows(page)).length === 1, 'the table to narrow');
    assert.equal((await tableRows(page))[0].title, 'Cat videos');
    assert.deepEqual(
      await page.$$eval('.timeline-trigger', (all) => all.map((b) => b.dataset.selected)),
      ['false', 'false', 'true', 'false'],
    );
    assert.ok((await page.locator('.selection-object').boundingBox()).width > 0);
    // The lists hold day totals, which a span within the day cannot narrow.
    assert.deepEqual(await texts(page, '[data-testid="category-reports"] [data-part="name"]'), categoriesBefore);

    await page.mouse.click(box.x + 10, y);
    await waitFor(async () => (await tableRows(page)).length === 7, "the whole day again");
    assert.equal(await page.$eval('.selection-object', (e) => getComputedStyle(e).visibility), 'hidden');
  });

  it('lists the time per category and keyword, linking to their pages', async () => {
    app = await fixtureApp();
    const { page } = app;
    await page.waitForSelector('[data-testid="keyword-reports"] [data-row]');
    const rows = (testid) =>
      page.$$eval(`[data-testid="${testid}"] [data-row]`, (all) =>
        all.map((r) => [
          r.querySelector('[data-part="share"]').textContent.trim(),
          r.querySelector('[data-part="name"]').textContent.trim(),
          r.querySelector('[data-part="name"]').getAttribute('href'),
          r.querySelector('[data-part="duration"]').textContent.trim(),
        ]),
      );
    const categories = await rows('category-reports');
    assert.deepEqual(categories[0], ['53%', 'Code', '/categories/3', '50m']);
    // Uncategorized has no page of its own.
    assert.deepEqual(
      categories.find((r) => r[1] === 'Uncategorized'),
      ['11%', 'Uncategorized', null, '10m'],
    );
    const keywords = await rows('keyword-reports');
    assert.deepEqual(keywords[0], ['37%', 'github.com', '/keywords/11', '35m']);

    await page.click('[data-testid="keyword-reports"] a:has-text("youtube.com")');
    await page.waitForURL(/\/keywords\/128$/);
    await page.goBack();
    await page.click('[data-testid="category-reports"] a:has-text("Code")');
    await page.waitForURL(/\/categories\/3$/);
  });

  it('shows the cells of browser and other spans, and opens a url through the native side', async () => {
    app = await fixtureApp();
    const { page } = app;
    await page.waitForSelector('[data-testid="activity-table"] tr[data-trigger]');
    const rows = await tableRows(page);
    const byTitle = (title) => rows.find((r) => r.title === title);
    assert.deepEqual(byTitle('Cat videos'), {
      app: 'www.youtube.com',
      title: 'Cat videos',
      url: 'www.youtube.com/watch?v=1',
      keywords: [['youtube.com', '/keywords/128']],
    });
    assert.deepEqual(byTitle('Spotify Premium'), {
      app: 'spotify',
      title: 'Spotify Premium',
      url: '',
      keywords: [['Spotify', '/keywords/144']],
    });
    assert.deepEqual(byTitle('Draft 7'), { app: 'zettelpad', title: 'Draft 7', url: '', keywords: [] });
    // Newest first.
    assert.equal(rows[0].title, 'Obscure page');
    const badge = await page.$eval('[data-testid="activity-table"] a[href="/keywords/128"]', (a) => getComputedStyle(a).backgroundColor);
    assert.equal(badge, 'rgb(251, 113, 133)');

    await page.click('[data-testid="activity-table"] button:has-text("www.youtube.com/watch?v=1")');
    await waitFor(() => app.opened.length === 1, 'the link to open');
    assert.deepEqual(app.opened, ['https://www.youtube.com/watch?v=1']);
  });

  it('pages a long day 17 spans at a time', async () => {
    app = await fixtureApp({ samples: manySpans(35) });
    const { page } = app;
    await page.waitForSelector('[data-testid="pagination"]');
    assert.deepEqual(await texts(page, '[data-testid="pagination"] [data-page]'), ['1', '2', '3']);
    assert.equal((await tableRows(page)).length, 17);
    assert.equal((await tableRows(page))[0].title, 'Document 34');
    await page.click('[data-testid="pagination"] [data-page="3"]');
    await waitFor(async () => (await tableRows(page)).length === 1, 'the last page');
    assert.equal((await tableRows(page))[0].title, 'Document 0');
    assert.ok(await page.isDisabled('[data-testid="pagination"] button[aria-label="Go to next page"]'));
    // Arrow keys walk the buttons; Home and End jump to the ends.
    await page.focus('[data-testid="pagination"] [data-page="2"]');
    await page.keyboard.press('ArrowRight');
    const focused = () => page.evaluate(() => document.activeElement.dataset.page ?? document.activeElement.getAttribute('aria-label'));
    assert.equal(await focused(), '3');
    await page.keyboard.press('Home');
    assert.equal(await focused(), 'Go to previous page');
    await page.keyboard.press('End');
    assert.equal(await focused(), '3');
  });

  it('shows no page control for 17 spans', async () => {
    app = await fixtureApp({ samples: manySpans(17) });
    await app.page.waitForSelector('[data-testid="activity-table"] tr[data-trigger]');
    assert.equal((await tableRows(app.page)).length, 17);
    assert.equal(await app.page.$('[data-testid="pagination"]'), null);
  });

  it('shows an empty day with zero cards and no data in the lists', async () => {
    app = await fixtureApp({ samples: [] });
    const { page } = app;
    await page.waitForSelector('[data-testid="keyword-reports"]:has-text("Insufficient Data")');
    assert.deepEqual(await texts(page, '[data-part="duration"]'), ['0s', '0s', '0s', '0s']);
    assert.equal(await page.textContent('[data-card="Focus"] [data-part="share"]'), '0% of total tracked time');
    await page.waitForSelector('[data-testid="activity-table"]:has-text("Insufficient Data")');
    assert.equal(await page.$('[data-testid="uncategorized-button"]'), null);
    assert.equal(await page.$('.timeline-trigger'), null);
  });

  it('goes to another day with the picker, and back to today on new data only while visible', async () => {
    app = await fixtureApp();
    const { page } = app;
    await page.click('[data-testid="day-picker"]');
    // Any day of the shown month other than today.
    const other = page.locator('[data-bits-day]:not([data-today]):not([data-outside-month])').first();
    await other.click();
    await page.waitForSelector('[data-testid="keyword-reports"]:has-text("Insufficient Data")');
    const otherHeading = await page.textContent('[data-testid="home-heading"]');
    await page.keyboard.press('Escape');

    app.plugins.visible = false;
    const asked = await app.answers('plugin:window|is_visible');
    await app.emit('newWindowData', 0);
    await app.waitForAnswers('plugin:window|is_visible', asked + 1);
    await app.settled();
    assert.equal(await page.textContent('[data-testid="home-heading"]'), otherHeading);

    app.plugins.visible = true;
    await app.emit('newWindowData', 0);
    await page.waitForSelector('[data-testid="keyword-reports"] [data-row]');
    assert.notEqual(await page.textContent('[data-testid="home-heading"]'), otherHeading);
  });

  it('drops an answer for a day that is no longer shown', async () => {
    let first = true;
    let release;
    const held = new Promise((resolve) => (release = resolve));
    app = await startApp({
      store: answered,
      answers: {
        // The first (today's) report is held until the other day's is in.
        select_daily_productivity_reports: async (args) => {
          const answer = await app.host.must({ cmd: 'select_daily_productivity_reports', args });
          if (first) {
            first = false;
            await held;
          }
          return answer;
        },
      },
    });
    await feed(app.host, fixtureSamples);
    await app.goto('/');
    const { page } = app;
    await page.click('[data-testid="day-picker"]');
    await page.locator('[data-bits-day]:not([data-today]):not([data-outside-month])').first().click();
    await app.waitForAnswers('select_daily_productivity_reports', 1);
    await page.waitForSelector('[data-card="Productive"] [data-part="duration"]');
    release();
    await app.waitForAnswers('select_daily_productivity_reports', 2);
    await app.settled();
    assert.equal(await page.textContent('[data-card="Productive"] [data-part="duration"]'), '0s');
  });

  it('sends a refused accessibility check to the permission page', async () => {
    app = await startApp({ store: answered, answers: { check_accessibility_permission: () => false } });
    await app.goto('/');
    await app.page.waitForURL(/\/macos\/accessibility$/);
  });

  for (const colorScheme of ['light', 'dark']) {
    it(`renders the fixture day in ${colorScheme} mode`, async () => {
      app = await fixtureApp({ colorScheme, viewport: { width: 1280, height: 1500 } });
      const { page } = app;
      await page.waitForSelector('.timeline-trigger');
      await page.waitForSelector('[data-testid="keyword-reports"] [data-row]');
      await page.waitForSelector('[data-testid="activity-table"] tr[data-trigger]');
      await app.still();
      // What the picture is for: every part of the day in full view, none
      // over another, in the chosen scheme's colours.
      const shown = await page.evaluate(() => {
        const parts = ['home-heading', 'timeline', 'productivity-summary', 'category-reports', 'keyword-reports', 'activity-table'];
        const boxes = parts.map((id) => {
          const r = document.querySelector(`[data-testid="${id}"]`).getBoundingClientRect();
          return { id, left: r.left, right: r.right, top: r.top, bottom: r.bottom };
        });
        const brightness = (color) => {
          const [r, g, b] = color.match(/[\d.]+/g).map(Number);
          return (r + g + b) / 3;
        };
        return {
          boxes,
          width: document.documentElement.clientWidth,
          dark: document.documentElement.classList.contains('dark'),
          background: brightness(getComputedStyle(document.body).backgroundColor),
          text: brightness(getComputedStyle(document.querySelector('[data-testid="home-heading"]')).color),
        };
      });
      for (const box of shown.boxes) {
        assert.ok(box.right > box.left && box.bottom > box.top, `${box.id} has no size`);
        assert.ok(box.left >= 0 && box.right <= shown.width, `${box.id} runs off the page`);
        for (const other of shown.boxes.filter((b) => b !== box)) {
          const apart = box.right <= other.left || other.right <= box.left || box.bottom <= other.top || other.bottom <= box.top;
          assert.ok(apart, `${box.id} overlaps ${other.id}`);
        }
      }
      assert.equal(shown.dark, colorScheme === 'dark');
      if (colorScheme === 'dark') assert.ok(shown.background < 64 && shown.text > 192, JSON.stringify(shown));
      else assert.ok(shown.background > 192 && shown.text < 64, JSON.stringify(shown));
      assert.equal((await page.$$('.timeline-trigger')).length, 4);
      assert.deepEqual(await texts(page, '[data-card] [data-part="duration"]'), ['15m', '50m', '25m', '20m']);
      await page.screenshot({ path: screenshotPath(`home-${colorScheme}.png`), fullPage: true });
    });
  }
});
