// What the keyword views tell at a glance: the add-keyword form says when a
// keyword would be checked nowhere; the keyword page shows its activity rows
// in full and its chosen productivity clearly apart from the others.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp } from './harness.js';
import { WEEK_DAYS, WORK, seedAll } from './pages-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };

// WCAG contrast of two computed colours; a transparent one is the page's.
function contrast(page, a, b) {
  return page.evaluate(
    ([a, b]) => {
      const canvas = document.createElement('canvas').getContext('2d');
      const rgb = (selector) => {
        let color = getComputedStyle(document.querySelector(selector)).backgroundColor;
        if (/rgba\(.*,\s*0\)$/.test(color) || color === 'transparent') color = getComputedStyle(document.body).backgroundColor;
        canvas.fillStyle = color;
        canvas.fillRect(0, 0, 1, 1);
        return [...canvas.getImageData(0, 0, 1, 1).data].slice(0, 3);
      };
      const luminance = (c) =>
        c
          .map((v) => v / 255)
          .map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4))
          .reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
      const [la, lb] = [luminance(rgb(a)), luminance(rgb(b))].sort((x, y) => y - x);
      return (la + 0.05) / (lb + 0.05);
    },
    [a, b],
  );
}

describe('keyword views', () => {
  let app;
  afterEach(() => app.close());

  it('the add-keyword form says when the keyword is checked nowhere', async () => {
    app = await startApp({ store: answered });
    await seedAll(app.host);
    await app.goto('/keywords');
    await app.page.click('button:has-text("Add Keyword")');
    const note = '[role="dialog"] [data-testid="checks-nowhere"]';
    await app.page.waitForSelector(`${note}:has-text("never match")`);
    for (const id of ['check-in-title', 'check-in-browser-url', 'check-in-executable-name']) {
      await app.page.click(`#${id}`);
      await app.page.waitForSelector(note, { state: 'detached' });
      await app.page.click(`#${id}`);
      await app.page.waitForSelector(note);
    }
  });

  for (const colorScheme of ['light', 'dark']) {
    it(`the keyword page shows its rows in full and its chosen productivity apart (${colorScheme})`, async () => {
      app = await startApp({ store: answered, colorScheme, viewport: { width: 1366, height: 768 } });
      const ids = await seedAll(app.host);
      await app.goto(`/keywords/${ids[WORK.keyword]}`);
      await app.page.waitForFunction(
        (n) => document.querySelectorAll('[data-testid="activity-table"] tr[data-trigger]').length === n,
        WEEK_DAYS,
      );
      // The table's own scroll area (its panel draws the border round it).
      const box = await app.page.$eval('[data-testid="activity-table"] table', (table) => ({
        client: table.parentElement.clientHeight,
        scroll: table.parentElement.scrollHeight,
      }));
      assert.ok(box.scroll <= box.client, `the table scrolls inside a box: ${JSON.stringify(box)}`);

      await app.page.mouse.move(0, 0);
      const chosen = '[role="group"] [data-state="on"]';
      assert.equal((await app.page.textContent(chosen)).trim(), 'Productive');
      const other = '[role="group"] [data-state="off"]';
      assert.ok((await contrast(app.page, chosen, other)) >= 3, 'the chosen item stands apart from the others');
    });
  }
});
