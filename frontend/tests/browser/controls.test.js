// Controls that must keep their shape and their purpose: lists stay inside
// the form that opens them, fields keep room for their placeholder, axes
// count in whole shares, and no control is shown that cannot do anything.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp, waitFor } from './harness.js';
import { seedRealisticWeek } from './week-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };
const viewport = { width: 1400, height: 968 };

describe('controls', () => {
  let app;
  afterEach(() => app.close());

  it("the categorize form's keyword list stays as wide as the form, inside the window", async () => {
    app = await startApp({ store: answered, viewport });
    await seedRealisticWeek(app.host);
    await app.goto('/');
    await app.page.click('[data-testid="uncategorized-button"]');
    await app.page.click('[data-testid="uncategorized-dialog"] tr[data-trigger]:has-text("obscure") button:has-text("Categorize")');
    await app.page.click('[data-testid="keyword-select"]');
    const options = await app.page.waitForSelector('[role="listbox"]');
    const form = await (await app.page.$('[data-testid="categorize-form"]')).boundingBox();
    const list = await options.boundingBox();
    assert.ok(list.width <= form.width + 1, `list ${list.width}px wide, form ${form.width}px`);
    assert.ok(list.x + list.width <= viewport.width, `list ends at ${list.x + list.width}px`);
    // The long address is cut and named in full in its hover hint.
    const titles = await app.page.$$eval('[role="option"]', (all) => all.map((o) => o.getAttribute('data-hint')));
    assert.ok(titles.includes('https://www.obscure-site.example/a/very/long/path/that/keeps/going/on/and/on'), titles.join(' | '));
  });

  it('the keyword page keeps "Search Category" readable while the name is edited', async () => {
    app = await startApp({ store: answered, viewport });
    const { keywordId } = await seedRealisticWeek(app.host);
    await app.goto(`/keywords/${keywordId}`);
    await app.page.click('button[aria-label="Rename"]');
    await app.page.waitForSelector('input[aria-label="Keyword text"]');
    const room = await app.page.$eval('input[placeholder="Search Category"]', (input) => {
      const s = getComputedStyle(input);
      const context = document.createElement('canvas').getContext('2d');
      context.font = s.font;
      const inner = input.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight);
      return { inner, text: context.measureText(input.placeholder).width };
    });
    assert.ok(room.inner >= room.text, `${room.inner}px for a ${room.text}px placeholder`);
  });

  it("the reports chart counts shares in whole numbers up to 100, also for a range without data", async () => {
    app = await startApp({ store: answered });
    await app.goto('/reports');
    await app.page.waitForSelector('[data-axis="x"]');
    const labels = await app.page.$$eval('[data-axis="y"]', (all) => all.map((t) => t.textContent));
    assert.deepEqual(labels, ['0', '25', '50', '75', '100']);
  });

  it('the settings page offers donating and the developer link only when they lead somewhere', async () => {
    app = await startApp({ store: answered });
    await app.goto('/settings');
    await app.page.waitForSelector('[data-testid="version"]');
    // This build's addresses decide whether they are shown; shown, each opens one.
    const donate = await app.page.$('button:has-text("Donate")');
    if (donate) {
      await donate.click();
      await waitFor(() => app.opened.length === 1, 'the donation page to open');
    }
    const link = await app.page.$('a:has-text("X / Twitter DMs.")');
    if (link) {
      const before = app.opened.length;
      await link.click();
      await waitFor(() => app.opened.length === before + 1, 'the profile page to open');
    } else {
      assert.match(await app.page.textContent('main'), /Export Panic logs\. This helps me debug/);
    }
    assert.ok(app.opened.every((url) => typeof url === 'string' && url !== ''), JSON.stringify(app.opened));
  });
});
