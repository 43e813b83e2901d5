import { after, afterEach, beforeEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, screenshotPath, startApp, waitFor } from './harness.js';
import { FUN, FUN_SECONDS, WEEK_DAYS, WORK, isoDay, localDay, seedAll, workSeconds } from './pages-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };

const points = (page, series) => page.$$(`circle[data-point="${series}"]`);

// Clicks one day of the open range calendar, moving between months as
// needed.
async function clickDay(page, date) {
  const iso = isoDay(date);
  for (let turn = 0; turn < 3; turn += 1) {
    const day = await page.$(`[data-bits-day][data-value="${iso}"]:not([data-outside-month])`);
    if (day) return day.click();
    const shown = await page.$eval('[data-bits-day]:not([data-outside-month])', (d) => d.getAttribute('data-value'));
    const later = iso > shown;
    await page.click(later ? '[data-range-calendar-next-button]' : '[data-range-calendar-prev-button]');
  }
  throw new Error(`day ${iso} not found in the calendar`);
}

const cardText = (page, title) => page.textContent(`[data-card="${title}"]`);

describe('reports page', () => {
  let app;
  beforeEach(async () => {
    app = await startApp({ store: answered });
    await seedAll(app.host);
  });
  afterEach(() => app.close());

  it('shows the cards, lists and a four-line chart for a 7-day range', async () => {
    await app.goto('/reports');
    // The opening range is today minus 7 days to today, both included.
    await waitFor(async () => (await points(app.page, 'productive')).length === WEEK_DAYS + 1, 'eight points');
    const label = (d) => d.toLocaleDateString('en-US', { month: 'long', day: 'numeric', year: 'numeric' });
    assert.match(await app.page.textContent('[data-testid="range-button"]'), new RegExp(`${label(localDay(-7))}.*${label(localDay(0))}`));

    const calls = () => app.commands.filter((c) => c === 'select_daily_productivity_reports').length;
    const before = calls();
    await app.page.click('[data-testid="range-button"]');
    await clickDay(app.page, localDay(-(WEEK_DAYS - 1)));
    // A start alone changes nothing.
    await app.settled();
    assert.equal(calls(), before);
    // Days after today cannot be chosen.
    const tomorrow = await app.page.$(`[data-bits-day][data-value="${isoDay(localDay(1))}"]`);
    if (tomorrow) assert.notEqual(await tomorrow.getAttribute('data-disabled'), null);
    await clickDay(app.page, localDay(0));
    await app.page.keyboard.press('Escape');

    await waitFor(async () => (await points(app.page, 'productive')).length === WEEK_DAYS, 'seven points');
    for (const series of ['focused', 'unproductive', 'neutral']) {
      assert.equal((await points(app.page, series)).length, WEEK_DAYS, series);
    }
    // One range report and one per day.
    await waitFor(() => calls() === before + 1 + WEEK_DAYS, 'the calls of the new range');

    let work = 0;
    for (let k = 0; k < WEEK_DAYS; k += 1) work += workSeconds(k);
    const fun = FUN_SECONDS * WEEK_DAYS;
    const pct = (part) => Math.ceil((part / (work + fun)) * 100);
    const hm = (s) => [Math.floor(s / 3600) && `${Math.floor(s / 3600)}h`, Math.floor((s % 3600) / 60) && `${Math.floor((s % 3600) / 60)}m`].filter(Boolean).join(' ');
    await waitFor(async () => (await cardText(app.page, 'Productive'))?.includes(hm(work)), 'the productive card');
    assert.match(await cardText(app.page, 'Productive'), new RegExp(`${pct(work)}% of total tracked time`));
    assert.match(await cardText(app.page, 'Unproductive'), new RegExp(`${hm(fun)}.*${pct(fun)}% of total tracked time`));

    await app.page.waitForSelector(`[data-testid="category-reports"] >> text=${WORK.category}`);
    await app.page.waitForSelector(`[data-testid="keyword-reports"] >> text=${FUN.keyword}`);
    await app.page.evaluate(() => document.fonts.ready);
    await app.page.screenshot({ path: screenshotPath('pages-reports-light.png') });
  });

  it('a range of one day charts that day', async () => {
    await app.goto('/reports');
    await waitFor(async () => (await points(app.page, 'productive')).length === WEEK_DAYS + 1, 'eight points');
    await app.page.click('[data-testid="range-button"]');
    await clickDay(app.page, localDay(0));
    await clickDay(app.page, localDay(0));
    await waitFor(async () => (await points(app.page, 'productive')).length === 1, 'one point');
  });

  it('a list longer than the screen ends with every row, largest first', async () => {
    // More keywords than the list draws in one go: each holds one span
    // today, keyword i lasting 20 + i seconds.
    const many = 130;
    const category = await app.host.must({ cmd: 'insert_category', args: { categoryName: 'Fixture Many' } });
    const day = localDay(0);
    const start = new Date(day.getFullYear(), day.getMonth(), day.getDate(), 1).getTime();
    await app.host.must({ power: 'resume', at: new Date(start).toISOString() });
    let offset = 0;
    for (let i = 0; i < many; i += 1) {
      await app.host.must({
        cmd: 'insert_category_keyword',
        args: { categoryId: category, keyword: `zqxmany${i}`, isProductive: true, submitted: true, checkInTitle: true, checkInUrl: false, checkInExecutableName: false },
      });
      await app.host.must({ sample: { title: `zqxmany${i} page`, url: null, executable_name: '/usr/bin/zqxeditor', at: new Date(start + offset * 1000).toISOString() } });
      offset += 20 + i;
    }
    await app.host.must({ sample: { title: 'zqx desk', url: null, executable_name: '/usr/bin/zqxeditor', at: new Date(start + offset * 1000).toISOString() } });

    await app.goto('/reports');
    const names = () => app.page.$$eval('[data-testid="keyword-reports"] [data-part="name"]', (all) => all.map((n) => n.textContent.trim()));
    await waitFor(async () => (await names()).filter((n) => n.startsWith('zqxmany')).length === many, 'every keyword row');
    const ours = (await names()).filter((n) => n.startsWith('zqxmany'));
    assert.deepEqual(ours, Array.from({ length: many }, (_, i) => `zqxmany${many - 1 - i}`));
  });
});
