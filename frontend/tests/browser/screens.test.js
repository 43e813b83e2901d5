// Every page on a realistic week, light and dark, in a window of the
// program's own smallest size: each is written to build/screenshots and
// checked for what would be cut at the right edge or hidden under a scroll
// bar.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, screenshotPath, startApp } from './harness.js';
import { layoutProblems, scrollAreasWithoutStacking } from './layout-checks.js';
import { seedRealisticWeek } from './week-fixture.js';
import { pages, settle } from './screen-pages.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };
const viewport = { width: 1400, height: 968 };

describe('every page on a realistic week', () => {
  let app;
  afterEach(() => app.close());

  for (const colorScheme of ['light', 'dark']) {
    it(`fits the window in ${colorScheme} mode, nothing cut at the right edge`, async () => {
      app = await startApp({ store: answered, colorScheme, viewport });
      const ids = await seedRealisticWeek(app.host);
      for (const [name, address, ready] of pages(ids)) {
        await app.goto(address);
        await settle(app.page, ready);
        await app.page.screenshot({ path: screenshotPath(`page-${name}-${colorScheme}.png`) });
        assert.deepEqual(await layoutProblems(app.page), [], name);
        assert.deepEqual(await scrollAreasWithoutStacking(app.page), [], name);
      }

      await app.goto('/');
      await settle(app.page, '.timeline-trigger');
      await app.page.click('[data-testid="uncategorized-button"]');
      await settle(app.page, '[data-testid="uncategorized-dialog"] tr[data-trigger]');
      await app.page.screenshot({ path: screenshotPath(`dialog-uncategorized-${colorScheme}.png`) });
      assert.deepEqual(await layoutProblems(app.page), [], 'uncategorized dialog');
      assert.deepEqual(await scrollAreasWithoutStacking(app.page), [], 'uncategorized dialog');
      // The error page's own "Not found" is the one error written.
      assert.deepEqual(app.consoleErrors.filter((e) => !e.includes('Not found: /no/such/page')), []);
    });
  }
});
