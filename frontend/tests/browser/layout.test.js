import { after, afterEach, beforeEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, screenshotPath, startApp, waitFor } from './harness.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };

async function activeEntries(page) {
  await page.waitForSelector('nav a[aria-label="Home"]');
  return page.$$eval('nav a[data-active="true"]', (links) => links.map((a) => a.getAttribute('aria-label')));
}

describe('navigation column', () => {
  let app;
  beforeEach(async () => (app = await startApp({ store: answered })));
  afterEach(() => app.close());

  it('marks the entry of every route, details pages marking their list', async () => {
    const cases = [
      ['/', ['Home']],
      ['/reports', ['Reports']],
      ['/categories', ['Categories']],
      ['/categories/3', ['Categories']],
      ['/keywords', ['Keywords']],
      ['/keywords/11', ['Keywords']],
      ['/settings', ['Settings']],
    ];
    for (const [route, expected] of cases) {
      await app.goto(route);
      assert.deepEqual(await activeEntries(app.page), expected, route);
    }
    assert.deepEqual(app.consoleErrors, []);
  });

  it('moves the mark with client-side navigation', async () => {
    await app.goto('/');
    assert.deepEqual(await activeEntries(app.page), ['Home']);
    await app.page.click('nav a[aria-label="Keywords"]');
    await app.page.waitForURL(/\/keywords$/);
    await app.page.waitForSelector('nav a[aria-label="Keywords"][data-active="true"]');
    assert.deepEqual(await activeEntries(app.page), ['Keywords']);
    await app.page.goBack();
    await app.page.waitForSelector('nav a[aria-label="Home"][data-active="true"]');
    assert.deepEqual(await activeEntries(app.page), ['Home']);
  });

  it('shows the label of an entry in its tooltip', async () => {
    await app.goto('/');
    await app.page.hover('nav a[aria-label="Reports"]');
    const tip = await app.page.waitForSelector('[data-tooltip-content]', { state: 'visible' });
    assert.equal((await tip.textContent()).trim(), 'Reports');
  });
});

describe('root layout', () => {
  let app;
  afterEach(() => app.close());

  it('shows the error page with 404 for an address without a route, outside the app layout', async () => {
    app = await startApp({ store: answered });
    await app.goto('/no/such/page');
    await app.page.waitForSelector('h1');
    assert.equal((await app.page.textContent('h1')).trim(), '404');
    assert.equal((await app.page.textContent('p')).trim(), 'Internal Error');
    assert.equal(await app.page.$('nav'), null);
    await app.page.screenshot({ path: screenshotPath('error-404.png') });
  });

  it('shows the error page with 500 when a page cannot be opened', async () => {
    app = await startApp({ store: answered });
    await app.goto('/');
    await app.page.waitForSelector('nav');
    // The reports page's code no longer arrives.
    await app.page.route('**/_app/immutable/nodes/**', (route) => route.abort());
    await app.page.click('nav a[aria-label="Reports"]');
    await app.page.waitForSelector('h1:has-text("500")');
    assert.equal((await app.page.textContent('p')).trim(), 'Internal Error');
  });

  it('dims the title strip and the page while idle, but not the toasts', async () => {
    app = await startApp({ store: answered });
    await app.goto('/');
    await app.page.waitForSelector('nav');
    const opacity = () => app.page.$eval('[data-testid="app-frame"]', (e) => getComputedStyle(e).opacity);
    assert.equal(await opacity(), '1');
    await app.emit('idleDetected', true);
    await waitFor(async () => (await opacity()) === '0.5', 'the page to dim');
    assert.equal(
      await app.page.$eval('[data-testid="app-frame"]', (frame) =>
        frame.contains(document.querySelector('[data-sonner-toaster]')),
      ),
      false,
    );
    await app.emit('idleDetected', false);
    await waitFor(async () => (await opacity()) === '1', 'full opacity again');
  });

  it('follows the system colour mode live and stores the mode as "system"', async () => {
    app = await startApp({ store: answered });
    await app.goto('/');
    await app.page.waitForSelector('nav');
    const isDark = () => app.page.evaluate(() => document.documentElement.classList.contains('dark'));
    assert.equal(await isDark(), false);
    await app.page.emulateMedia({ colorScheme: 'dark' });
    await waitFor(isDark, 'the dark class');
    assert.equal(await app.page.evaluate(() => document.documentElement.style.colorScheme), 'dark');
    assert.equal(await app.page.evaluate(() => localStorage.getItem('mode-watcher-mode')), 'system');
    await app.page.emulateMedia({ colorScheme: 'light' });
    await waitFor(async () => !(await isDark()), 'the light mode again');
  });

  it('minimizes and hides the window from the title strip and drags from its empty area', async () => {
    app = await startApp({ store: answered });
    await app.goto('/');
    await app.page.click('[data-testid="title-strip"] button[aria-label="Minimize"]');
    await app.page.click('[data-testid="title-strip"] button[aria-label="Hide"]');
    await app.page.mouse.move(400, 10);
    await app.page.mouse.down();
    await app.page.mouse.up();
    await waitFor(() => app.plugins.windowActions.length === 3, 'three window actions');
    assert.deepEqual(app.plugins.windowActions, ['minimize', 'hide', 'start_dragging']);
  });

  for (const colorScheme of ['light', 'dark']) {
    it(`draws the layout in ${colorScheme} mode`, async () => {
      app = await startApp({ store: answered, colorScheme });
      await app.goto('/');
      await app.page.waitForSelector('nav');
      await app.page.evaluate(() => document.fonts.ready);
      await app.page.screenshot({ path: screenshotPath(`layout-${colorScheme}.png`) });
      await app.goto('/categories/3');
      await app.page.waitForSelector('nav');
      await app.page.screenshot({ path: screenshotPath(`layout-details-${colorScheme}.png`) });
    });
  }
});
