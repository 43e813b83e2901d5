// Toasts lie in a strip of their own at the bottom right, below the app
// frame: no control of a page lies under one, the never-expiring update offer
// stays clickable over a dialog, and a dialog's buttons stay clear of them.
// A toast times out on its own unless the pointer is moved over it to read it.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, screenshotPath, startApp, waitFor } from './harness.js';
import { feed, manySpans } from './home-fixture.js';
import { pages, settle } from './screen-pages.js';
import { seedRealisticWeek } from './week-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };
const update = { currentVersion: '0.17.26', version: '0.18.0', date: '2026-12-01', body: 'notes' };
const viewport = { width: 1400, height: 968 };
const smallScreens = [
  { width: 1366, height: 768 },
  { width: 800, height: 600 },
];

// Everything that takes a click or the focus, outside the toasts.
const CONTROLS =
  'a[href], button, input, textarea, select, [role="switch"], [role="combobox"], [tabindex]:not([tabindex="-1"])';

// The controls matching `selector` that lie, where they can be seen (inside
// every scroll area around them), under a toast: by text or name.
function coveredBy(page, selector) {
  return page.evaluate((selector) => {
    const toasts = [...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.getBoundingClientRect());
    const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const shown = (e) => {
      let box = e.getBoundingClientRect();
      box = { left: box.left, top: box.top, right: box.right, bottom: box.bottom };
      for (let a = e.parentElement; a; a = a.parentElement) {
        const style = getComputedStyle(a);
        if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
        const clip = a.getBoundingClientRect();
        box = {
          left: Math.max(box.left, clip.left),
          top: Math.max(box.top, clip.top),
          right: Math.min(box.right, clip.right),
          bottom: Math.min(box.bottom, clip.bottom),
        };
      }
      return box.right > box.left && box.bottom > box.top ? box : null;
    };
    return [...document.querySelectorAll(selector)]
      .filter((e) => !e.closest('[data-sonner-toaster]'))
      .filter((e) => {
        const box = shown(e);
        return box && toasts.some((t) => overlaps(t, box));
      })
      .map((e) => e.textContent.trim() || e.getAttribute('aria-label') || e.outerHTML.slice(0, 80));
  }, selector);
}

// The toast's own enter animation moves it; wait until it rests.
async function toastAtRest(page) {
  await page.waitForSelector('[data-sonner-toast][data-mounted="true"]');
  await page.waitForFunction(() =>
    [...document.querySelectorAll('[data-sonner-toast]')].every((t) => t.getAnimations().length === 0),
  );
}

const section = (page, heading) => page.locator('section', { has: page.locator(`h1:text-is("${heading}")`) });

describe('toasts', () => {
  let app;
  afterEach(() => app.close());

  it('the update offer is clickable over the uncategorized dialog and leaves its page buttons free', async () => {
    app = await startApp({ store: answered, update, viewport });
    await feed(app.host, manySpans(150));
    await app.goto('/');
    await toastAtRest(app.page);
    await app.page.click('[data-testid="uncategorized-button"]');
    await app.page.waitForSelector('[data-testid="uncategorized-dialog"] [data-testid="pagination"]');
    // The rows scroll inside the dialog; its own buttons stay where they are.
    assert.deepEqual(await coveredBy(app.page, '[data-testid="uncategorized-dialog"] button:not(tbody button)'), []);

    await app.page.click('[data-sonner-toast] button:has-text("Install")');
    await waitFor(() => app.plugins.installs.length === 1, 'the install');
    // The click on the toast was not a click away from the dialog.
    assert.notEqual(await app.page.$('[data-testid="uncategorized-dialog"]'), null);
  });

  it("the settings page's last row scrolls clear of the toasts", async () => {
    app = await startApp({ store: answered, update, viewport });
    await app.goto('/settings');
    await toastAtRest(app.page);
    await app.page.$eval('main > div', (area) => area.scrollTo(0, area.scrollHeight));
    assert.deepEqual(await coveredBy(app.page, 'main button'), []);
  });

  for (const size of smallScreens) {
    const name = `${size.width}x${size.height}`;
    for (const colorScheme of ['light', 'dark']) {
      it(`covers no control of any page at ${name} in ${colorScheme} mode, at rest and scrolled to the end`, async () => {
        app = await startApp({ store: answered, update, colorScheme, viewport: size });
        const ids = await seedRealisticWeek(app.host);
        for (const [page, address, ready] of pages(ids)) {
          await app.goto(address);
          await settle(app.page, ready);
          await toastAtRest(app.page);
          await app.page.screenshot({ path: screenshotPath(`toast-${page}-${name}-${colorScheme}.png`) });
          assert.deepEqual(await coveredBy(app.page, CONTROLS), [], page);
          await app.page.evaluate(() => document.querySelector('main .page-scroll')?.scrollTo(0, 1e6));
          assert.deepEqual(await coveredBy(app.page, CONTROLS), [], `${page}, scrolled to the end`);
        }
      });
    }

    it(`reports Export and Import at ${name} below every control, the buttons among them`, async () => {
      app = await startApp({ store: answered, viewport: size });
      await app.goto('/settings');
      await app.page.waitForSelector('[data-testid="version"]');
      const data = section(app.page, 'Import/Export Data');

      await app.host.must({ dialog: { save: `${app.dataDir}/export.sqlite3` } });
      await data.locator('button:has-text("Export")').click();
      await app.page.waitForSelector('[data-sonner-toast][data-type="success"]');
      await toastAtRest(app.page);
      assert.deepEqual(await coveredBy(app.page, CONTROLS), [], 'after Export');
      await app.page.waitForSelector('[data-sonner-toast]', { state: 'detached' });

      await app.host.must({ dialog: null });
      await data.locator('button:has-text("Import")').click();
      await app.page.click('[role="alertdialog"] button:has-text("Import")');
      await app.page.waitForSelector('[data-sonner-toast] >> text=Operation Cancelled.');
      await toastAtRest(app.page);
      assert.deepEqual(await coveredBy(app.page, CONTROLS), [], 'after Import');
    });
  }

  // The desktop's web view tells the page of the pointer over whatever
  // appears under it, with a move to where it already is; the mouse's move
  // to its own place does the same here.
  const restingCases = [
    { name: 'goes on its own when it appeared under a pointer at rest', moves: [[0, 0]], stays: false },
    { name: 'stays while the pointer is moved over it to read it', moves: [[0, 0], [-12, 0]], stays: true },
  ];
  for (const c of restingCases) {
    it(`a toast ${c.name}`, async () => {
      app = await startApp({ store: answered, viewport: smallScreens[0] });
      await app.page.clock.install();
      await app.goto('/settings');
      await app.page.waitForSelector('[data-testid="version"]');
      // The pointer rests where the toast will be.
      const [x, y] = [smallScreens[0].width - 150, smallScreens[0].height - 55];
      await app.page.mouse.move(x, y);
      await app.host.must({ dialog: null });
      await section(app.page, 'Import/Export Data').locator('button:has-text("Export")').focus();
      await app.page.keyboard.press('Enter');
      await app.page.waitForSelector('[data-sonner-toast] >> text=Operation Cancelled.');
      await toastAtRest(app.page);
      const box = await (await app.page.$('[data-sonner-toast]')).boundingBox();
      assert.ok(x > box.x && x < box.x + box.width && y > box.y && y < box.y + box.height, 'the pointer is over the toast');
      for (const [dx, dy] of c.moves) await app.page.mouse.move(x + dx, y + dy);
      await app.page.clock.runFor(10000);
      assert.equal((await app.page.$('[data-sonner-toast]')) !== null, c.stays);
      if (!c.stays) return;
      await app.page.mouse.move(10, 10);
      await app.page.clock.runFor(10000);
      await app.page.waitForSelector('[data-sonner-toast]', { state: 'detached' });
    });
  }
});
