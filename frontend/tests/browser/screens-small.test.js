// Every page on small screens, light and dark: a laptop's 1366x768 and the
// smallest window the program allows, 800x600. Each page and dialog is
// written to build/screenshots as <page>-<width>x<height>-<light|dark>.png;
// nothing is cut at the right edge, the navigation stays in view (only the
// page's own scroll area scrolls, never the window), and the page's last
// control can be scrolled to and clicked, since on such a screen the window
// is smaller than the program's own size and the pages scroll inside it.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, screenshotPath, startApp } from './harness.js';
import { layoutProblems } from './layout-checks.js';
import { seedRealisticWeek } from './week-fixture.js';
import { dialogs, open, pages, settle } from './screen-pages.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };
const viewports = [
  { width: 1366, height: 768 },
  { width: 800, height: 600 },
];

// The last control of the page (in document order) scrolled into view: is
// it on screen and the thing a click there reaches? Its name otherwise.
function lastControlReachable(page) {
  return page.evaluate(() => {
    const controls = [...document.querySelectorAll('main a[href], main button, main input, main [role="switch"]')].filter(
      (e) => e.getClientRects().length > 0,
    );
    const last = controls.at(-1);
    if (!last) return true;
    last.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const r = last.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    const ok = r.top >= 0 && r.bottom <= innerHeight && r.right <= innerWidth && (hit === last || last.contains(hit));
    return ok || `${last.tagName.toLowerCase()} "${last.textContent.trim().slice(0, 40)}" at ${Math.round(r.top)}..${Math.round(r.bottom)}`;
  });
}

// Names what of the navigation column is out of the window.
function navigationOutOfView(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('nav a')]
      .filter((a) => {
        const r = a.getBoundingClientRect();
        return r.top < 0 || r.bottom > innerHeight || r.left < 0 || r.right > innerWidth;
      })
      .map((a) => a.getAttribute('aria-label')),
  );
}

describe('every page on a small screen', () => {
  let app;
  afterEach(() => app.close());

  for (const viewport of viewports) {
    const size = `${viewport.width}x${viewport.height}`;
    for (const colorScheme of ['light', 'dark']) {
      it(`fits ${size} in ${colorScheme} mode and scrolls to its last control`, async () => {
        app = await startApp({ store: answered, colorScheme, viewport });
        const ids = await seedRealisticWeek(app.host);
        for (const [name, address, ready] of pages(ids)) {
          await app.goto(address);
          await settle(app.page, ready);
          await app.page.screenshot({ path: screenshotPath(`${name}-${size}-${colorScheme}.png`) });
          assert.deepEqual(await layoutProblems(app.page), [], name);
          assert.equal(await lastControlReachable(app.page), true, name);
          assert.deepEqual(await navigationOutOfView(app.page), [], name);
        }
        for (const [name, address, ready, steps] of dialogs(ids)) {
          await open(app, address, ready, steps);
          await app.page.screenshot({ path: screenshotPath(`${name}-${size}-${colorScheme}.png`) });
          assert.deepEqual(await layoutProblems(app.page), [], name);
          assert.deepEqual(await navigationOutOfView(app.page), [], name);
        }
      });
    }
  }
});
