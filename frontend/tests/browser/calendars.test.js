// The calendars mark the chosen days also when one of them is today, and
// the day picker closes once a day is chosen.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp } from './harness.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };

// The background of the calendar's day buttons that carry `mark`, and the
// primary colour the chosen days are drawn in (the active navigation entry
// has it too).
async function marked(page, mark) {
  return page.evaluate((mark) => {
    const primary = getComputedStyle(document.querySelector('nav a[data-active="true"]')).backgroundColor;
    const days = [...document.querySelectorAll(`[data-bits-day][${mark}]:not([data-outside-month])`)];
    return { primary, days: days.map((d) => [d.hasAttribute('data-today'), getComputedStyle(d).backgroundColor]) };
  }, mark);
}

describe('calendars', () => {
  let app;
  afterEach(() => app.close());

  for (const colorScheme of ['light', 'dark']) {
    it(`Home's day picker marks today as the chosen day and closes on a choice (${colorScheme})`, async () => {
      app = await startApp({ store: answered, colorScheme });
      await app.goto('/');
      const heading = await app.page.textContent('[data-testid="home-heading"]');
      await app.page.click('[data-testid="day-picker"]');
      await app.page.waitForSelector('[data-bits-day][data-selected]');
      const { primary, days } = await marked(app.page, 'data-selected');
      assert.deepEqual(days, [[true, primary]]);

      // Any other day of the month shown: one before today, or after it on the 1st.
      await app.page.click('[data-bits-day]:not([data-today]):not([data-outside-month])');
      await app.page.waitForSelector('[data-bits-day]', { state: 'detached' });
      assert.notEqual(await app.page.textContent('[data-testid="home-heading"]'), heading);
    });
  }

  it('the range calendar marks both ends of a range that ends today', async () => {
    app = await startApp({ store: answered });
    await app.goto('/reports');
    await app.page.click('[data-testid="range-button"]');
    await app.page.waitForSelector('[data-bits-day][data-selection-end]');
    const { primary, days } = await marked(app.page, 'data-selection-end');
    assert.deepEqual(days, [[true, primary]]);
    const start = await marked(app.page, 'data-selection-start');
    // The start, a week back, may lie in the month before the one shown.
    for (const [, colour] of start.days) assert.equal(colour, primary);
  });
});
