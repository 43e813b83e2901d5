import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp } from './harness.js';
import { WORK, seedAll } from './pages-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };

describe('linked item tiles', () => {
  let app;
  afterEach(() => app.close());

  // A category's page with the tooltip of its keyword tile's open button shown.
  async function openButtonHinted() {
    app = await startApp({ store: answered });
    const ids = await seedAll(app.host);
    await app.goto(`/categories/${ids[WORK.category]}`);
    const { page } = app;
    const tile = page.locator('[data-testid="keyword-tile"]', { hasText: WORK.keyword });
    await tile.hover();
    await tile.locator('a[aria-label="Open Keyword Details"]').hover();
    await page.locator('[data-tooltip-content]', { hasText: 'Open Keyword Details' }).waitFor();
    return { page, tile };
  }

  it('name each button in the one tooltip the tiles share', async () => {
    const { page, tile } = await openButtonHinted();
    const tooltip = page.locator('[data-tooltip-content]');
    await tile.locator('button[aria-label="Remove Keyword"]').hover();
    await tooltip.filter({ hasText: 'Remove Keyword' }).waitFor();
    assert.equal(await tooltip.count(), 1);
  });

  // A closed tooltip leaves at once: waiting for a closing animation's end
  // kept it on screen, and the desktop's web view reports that end late at
  // times, so it stayed over the page after it.
  it('lose the tooltip as soon as it closes', async () => {
    const { page } = await openButtonHinted();
    const shownAfterEscape = await page.evaluate(async () => {
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      await new Promise((resolve) => setTimeout(resolve));
      return document.querySelector('[data-tooltip-content]') !== null;
    });
    assert.equal(shownAfterEscape, false);
  });
});

