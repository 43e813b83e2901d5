// Toasts rest over the bottom right corner: the never-expiring update offer
// stays clickable over a dialog, and neither a dialog's buttons nor a page's
// last row stay hidden under them.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp, waitFor } from './harness.js';
import { feed, manySpans } from './home-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };
const update = { currentVersion: '0.17.26', version: '0.18.0', date: '2026-12-01', body: 'notes' };
const viewport = { width: 1400, height: 968 };

// The toasts that `selector`'s elements lie under, by text.
function coveredBy(page, selector) {
  return page.evaluate((selector) => {
    const toasts = [...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.getBoundingClientRect());
    const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    return [...document.querySelectorAll(selector)]
      .filter((e) => toasts.some((t) => overlaps(t, e.getBoundingClientRect())))
      .map((e) => e.textContent.trim() || e.getAttribute('aria-label'));
  }, selector);
}

// The toast's own enter animation moves it; wait until it rests.
async function toastAtRest(page) {
  await page.waitForSelector('[data-sonner-toast][data-mounted="true"]');
  await page.waitForFunction(() =>
    [...document.querySelectorAll('[data-sonner-toast]')].every((t) => t.getAnimations().length === 0),
  );
}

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
});
