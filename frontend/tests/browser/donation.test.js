import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { buildDonationUrl, closeBrowser, paths, screenshotPath, startApp as startAnyApp, waitFor } from './harness.js';

after(closeBrowser);

const title = 'Hey! Would you consider supporting Tamolu?';

// Waits until the layout has read the store after a (re)load and done what
// the answer asks, so that the dialog's absence means something.
async function storeRead(app) {
  await app.waitForAnswers('plugin:store|get');
  await app.settled();
}

// The question belongs to builds that name a donation address.
const startApp = (options = {}) => startAnyApp({ build: paths.donationBuild, ...options });

describe('donation dialog', () => {
  let app;
  afterEach(() => app.close());

  it('is shown once: No Thanks records the answer and a reload shows none', async () => {
    app = await startApp();
    await app.goto('/');
    const dialog = await app.page.waitForSelector('[role="alertdialog"]');
    assert.match(await dialog.textContent(), /Hey guys, this is the only time you'll see this popup\./);
    await app.page.screenshot({ path: screenshotPath('donation-light.png') });
    await app.page.click('button:has-text("No Thanks")');
    await app.page.waitForSelector('[role="alertdialog"]', { state: 'detached' });
    await waitFor(() => app.plugins.readStore('.settings').donationPopupCompleted === true, 'the saved answer');
    assert.deepEqual(app.opened, []);

    await app.page.reload();
    await storeRead(app);
    assert.equal(await app.page.$('[role="alertdialog"]'), null);
  });

  it('does not close on a click outside, and Escape closes it without an answer', async () => {
    app = await startApp();
    // A click outside is handled after a short timer of the dialog's own.
    await app.page.clock.install();
    await app.goto('/');
    await app.page.waitForSelector(`text=${title}`);
    await app.page.mouse.click(10, 790);
    await app.page.clock.runFor(1000);
    await app.settled();
    assert.notEqual(await app.page.$('[role="alertdialog"][data-state="open"]'), null);
    await app.page.keyboard.press('Escape');
    await app.page.waitForSelector('[role="alertdialog"]', { state: 'detached' });
    assert.equal(app.plugins.callsOf('plugin:store|save').length, 0);

    await app.page.reload();
    await app.page.waitForSelector('[role="alertdialog"]');
  });

  it('is not shown when the store cannot be read', async () => {
    app = await startApp({ storeFailures: { get: 'store file unreadable' } });
    await app.goto('/');
    await storeRead(app);
    assert.equal(await app.page.$('[role="alertdialog"]'), null);
  });

  it('closes even when saving the answer fails, and comes back at the next start', async () => {
    app = await startApp({ storeFailures: { save: 'disk full' } });
    await app.goto('/');
    await app.page.click('button:has-text("No Thanks")');
    await app.page.waitForSelector('[role="alertdialog"]', { state: 'detached' });
    await waitFor(() => app.plugins.callsOf('plugin:store|save').length === 1, 'the save');
    await app.page.reload();
    await app.page.waitForSelector('[role="alertdialog"]');
  });

  it('records the answer after the donate button too', async () => {
    app = await startApp();
    await app.goto('/');
    await app.page.click('button:has-text("Donate <3")');
    await app.page.waitForSelector('[role="alertdialog"]', { state: 'detached' });
    await waitFor(() => app.plugins.readStore('.settings').donationPopupCompleted === true, 'the saved answer');
  });
});

describe('a build without a donation address', { skip: buildDonationUrl !== '' && 'this build names a donation address' }, () => {
  let app;
  afterEach(() => app.close());

  it('asks nothing at the first start, and the settings offer no donation', async () => {
    app = await startAnyApp();
    await app.goto('/');
    await app.page.waitForSelector('[data-testid="home-heading"]');
    // The settings page's own read of the store is answered after any read
    // the start made: once its switch shows, a question would be open.
    await app.page.evaluate(() => document.querySelector('nav a[href="/settings"]').click());
    await app.page.waitForSelector('section [role="switch"][aria-label="Data Collection"]');
    assert.equal(await app.page.$('[role="alertdialog"]'), null);
    assert.equal(await app.page.$(`text=${title}`), null);
    assert.equal(await app.page.$('h1:text-is("Donation")'), null);
  });
});
