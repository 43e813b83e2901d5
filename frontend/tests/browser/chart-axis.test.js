// A duration axis never shows the same label twice: its ticks fall on
// durations the labels can tell apart (past a minute they drop seconds).
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp } from './harness.js';
import { WORK, seedCatalogue } from './pages-fixture.js';
import { feed } from './home-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };

describe('duration axes', () => {
  let app;
  afterEach(() => app.close());

  // The longest day's seconds: 90 s read "0s, 30s, 1m, 1m" with 30 s steps.
  for (const seconds of [45, 90, 150, 4000]) {
    it(`a keyword with ${seconds} s on its longest day has distinct labels`, async () => {
      app = await startApp({ store: answered });
      const ids = await seedCatalogue(app.host);
      await feed(app.host, [
        { at: [9, 0, 0], title: WORK.title, url: null, executable_name: '/usr/bin/zqxeditor' },
        { at: [9, Math.floor(seconds / 60), seconds % 60], title: 'zqx desk', url: null, executable_name: '/usr/bin/zqxeditor' },
      ]);
      await app.goto(`/keywords/${ids[WORK.keyword]}`);
      await app.page.waitForSelector('[data-axis="y"]');
      const labels = await app.page.$$eval('[data-axis="y"]', (all) => all.map((t) => t.textContent.trim()));
      assert.ok(labels.length >= 2, labels.join(', '));
      assert.equal(new Set(labels).size, labels.length, labels.join(', '));
    });
  }
});
