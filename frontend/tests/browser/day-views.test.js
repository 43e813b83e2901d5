import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp } from './harness.js';
import { todayAt } from './home-fixture.js';
import { isoDay, localDay } from './pages-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };

const localAt = (offset, hours, minutes) => todayAt(hours, minutes, 0, localDay(offset));

const titles = (page) =>
  page.$$eval('[data-testid="activity-table"] tbody tr[data-trigger] [data-cell="title"]', (all) =>
    all.map((e) => e.textContent.trim()),
  );
const blockLabels = (page) => page.$$eval('.timeline-trigger', (all) => all.map((b) => b.textContent.trim()));

describe('Day views', () => {
  let app;
  afterEach(() => app.close());

  it('shows a film from 22:30 to 00:20 on both days, cut at midnight', async () => {
    app = await startApp({ store: answered });
    const samples = [
      { at: localAt(-1, 22, 30), title: 'Film night', executable_name: '/usr/bin/vlc' },
      { at: localAt(0, 0, 20), title: 'Mail', executable_name: '/usr/bin/thunderbird' },
      { at: localAt(0, 0, 30), title: 'end', executable_name: '/usr/bin/xterm' },
    ];
    for (const { at, ...window } of samples) await app.host.must({ sample: { ...window, url: null, at } });

    await app.goto('/');
    const { page } = app;
    await page.waitForSelector('[data-testid="activity-table"] tr[data-trigger]');
    assert.deepEqual(await titles(page), ['Mail', 'Film night']);
    await page.waitForSelector('.timeline-trigger');
    // The film's last 20 minutes, then the mail.
    assert.deepEqual(await blockLabels(page), ['20m', '10m']);

    await page.click('[data-testid="day-picker"]');
    await page.click(`[data-bits-day][data-value="${isoDay(localDay(-1))}"]`);
    await page.waitForFunction(
      () => document.querySelectorAll('[data-testid="activity-table"] tr[data-trigger]').length === 1,
    );
    assert.deepEqual(await titles(page), ['Film night']);
    await page.waitForFunction(() => document.querySelector('.timeline-trigger')?.textContent.trim() === '1h 30m');
    assert.deepEqual(await blockLabels(page), ['1h 30m']);
  });
});
