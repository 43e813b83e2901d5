// The add and categorize dialogs from the keyboard alone: Enter saves, and
// Enter in the category picker picks the category and closes only the
// picker's list, so Escape afterwards closes nothing the user still needs.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp, waitFor } from './harness.js';
import { feed, fixtureSamples } from './home-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };
const list = '[data-command-list]';

// Opens the picker inside `scope`, types `name` into its search and picks
// the first match with Enter.
async function pickWithEnter(page, scope, name) {
  await page.click(`${scope} [data-testid="category-picker"]`);
  await page.fill('[data-command-input]', name);
  await page.waitForSelector(`[data-command-item][data-selected]:has-text("${name}")`);
  await page.press('[data-command-input]', 'Enter');
}

describe('dialogs by keyboard', () => {
  let app;
  afterEach(() => app.close());

  it('Enter in Add Category saves the category and opens it', async () => {
    app = await startApp({ store: answered });
    const { page } = app;
    await app.goto('/categories');
    await page.click('button:has-text("Add Category")');
    await page.fill('[role="dialog"] input', 'Typed Category');
    await page.press('[role="dialog"] input', 'Enter');
    await page.waitForURL(/\/categories\/\d+$/);
    const categories = await app.host.must({ cmd: 'select_categories', args: {} });
    assert.ok(categories.some((c) => c.name === 'Typed Category'));
  });

  it('Add Keyword: Enter picks the category and closes only the list; Enter in the keyword saves', async () => {
    app = await startApp({ store: answered });
    const { page, host } = app;
    await app.goto('/');
    // Home's header moves while its views come in: click once it is still.
    await app.settled();
    await page.click('button:has-text("Add Keyword")');
    const dialog = '[data-testid="add-keyword-dialog"]';
    await page.waitForSelector(dialog);
    await pickWithEnter(page, dialog, 'Reading');
    await page.waitForSelector(list, { state: 'detached' });
    await page.waitForSelector(`${dialog} [data-testid="category-picker"]:has-text("Reading")`);
    // Escape now has only the picker's closed list before it: the dialog
    // stays, with the choice.
    await page.fill(`${dialog} #keyword`, 'zqxtyped');
    await page.press(`${dialog} #keyword`, 'Enter');
    await page.waitForSelector(dialog, { state: 'detached' });
    const keywords = await host.must({ cmd: 'select_keywords', args: {} });
    const added = keywords.find((k) => k.keyword === 'zqxtyped');
    assert.ok(added, 'the keyword is saved');
    const linked = await host.must({ cmd: 'select_keyword_categories', args: { keywordId: added.id } });
    assert.deepEqual(linked.map((c) => c.name), ['Reading']);
  });

  it('Categorize: Enter picks the category, and Escape then closes the list only, keeping the form', async () => {
    app = await startApp({ store: answered });
    const { page } = app;
    await feed(app.host, fixtureSamples);
    await app.goto('/');
    await page.click('[data-testid="uncategorized-button"]');
    const row = '[data-testid="uncategorized-dialog"] tr:has-text("Obscure page")';
    await page.click(`${row} button:has-text("Categorize")`);
    const form = '[data-testid="categorize-form"]';
    await page.waitForSelector(form);
    await pickWithEnter(page, form, 'Reading');
    await page.waitForSelector(list, { state: 'detached' });
    await page.waitForSelector(`${form} [data-testid="category-picker"]:has-text("Reading")`);
    // With the list open again, Escape closes the list alone.
    await page.click(`${form} [data-testid="category-picker"]`);
    await page.waitForSelector(list);
    await page.keyboard.press('Escape');
    await page.waitForSelector(list, { state: 'detached' });
    assert.notEqual(await page.$(`${form} [data-testid="category-picker"]:has-text("Reading")`), null);
    await page.click(`${form} [data-testid="keyword-select"]`);
    await page.click('[data-select-item]:has-text("obscure-site.example") >> nth=0');
    await page.click(`${form} button:has-text("Save")`);
    await waitFor(
      async () => (await page.$$('[data-testid="uncategorized-dialog"] tr:has-text("Obscure page")')).length === 0,
      'the categorized span to leave the list',
    );
  });

  // The list is gone with the key press that closes it, not after a closing
  // animation: the desktop's web view reports an animation's end late at
  // times, and until then the closed list stayed on screen, so the Escape the
  // user then pressed for it closed the dialog and the choice with it.
  it('the picker\'s list leaves the page with the Enter that picks and the Escape that closes it', async () => {
    app = await startApp({ store: answered });
    const { page } = app;
    await app.goto('/');
    await app.settled();
    await page.click('button:has-text("Add Keyword")');
    const dialog = '[data-testid="add-keyword-dialog"]';
    await page.waitForSelector(dialog);
    // Presses `key` in the list's search field; whether the list and the
    // dialog are still in the page once the press has been handled.
    const pressInList = (key) =>
      page.evaluate(async (key) => {
        const input = document.querySelector('[data-command-input]');
        input.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
        await new Promise((resolve) => setTimeout(resolve));
        return {
          list: document.querySelector('[data-command-list]') !== null,
          dialog: document.querySelector('[data-testid="add-keyword-dialog"]') !== null,
        };
      }, key);
    for (const [key, picked] of [['Enter', 'Reading'], ['Escape', 'Reading']]) {
      await page.click(`${dialog} [data-testid="category-picker"]`);
      await page.waitForSelector('[data-command-input]');
      if (key === 'Enter') {
        await page.fill('[data-command-input]', picked);
        await page.waitForSelector(`[data-command-item][data-selected]:has-text("${picked}")`);
      }
      assert.deepEqual(await pressInList(key), { list: false, dialog: true }, key);
      await page.waitForSelector(`${dialog} [data-testid="category-picker"]:has-text("${picked}")`);
    }
  });
});
