import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, screenshotPath, startApp, waitFor } from './harness.js';

after(closeBrowser);

const update = { currentVersion: '0.17.26', version: '0.18.0', date: '2026-12-01', body: 'notes' };
const answered = { donationPopupCompleted: true };
const toastText = 'A new version of Tamolu is available, install version 0.18.0.';

describe('update check', () => {
  let app;
  afterEach(() => app.close());

  it('found while the window is hidden: a notification and a toast', async () => {
    app = await startApp({ store: answered, update, visible: false });
    await app.goto('/');
    await app.page.waitForSelector(`text=${toastText}`);
    assert.equal(await app.page.locator('[data-sonner-toast] [data-title]').first().textContent(), 'Update Available');
    assert.deepEqual(app.plugins.notifications, [
      { title: 'Tamolu Update Available', body: 'Hey, version 0.18.0 is available to install.' },
    ]);
  });

  for (const colorScheme of ['light', 'dark']) {
    it(`found while the window is shown: only the toast (${colorScheme})`, async () => {
      app = await startApp({ store: answered, update, visible: true, colorScheme });
      await app.goto('/');
      await app.page.waitForSelector(`text=${toastText}`);
      await app.still();
      assert.deepEqual(app.plugins.notifications, []);
      await app.page.screenshot({ path: screenshotPath(`update-toast-${colorScheme}.png`) });
    });
  }

  it('asks for the notification permission when it is not granted, and a refusal keeps only the toast', async () => {
    app = await startApp({
      store: answered,
      update,
      visible: false,
      permissionGranted: false,
      permissionAnswer: 'denied',
    });
    await app.goto('/');
    await app.page.waitForSelector(`text=${toastText}`);
    assert.equal(app.plugins.callsOf('plugin:notification|request_permission').length, 1);
    assert.deepEqual(app.plugins.notifications, []);
  });

  it('no update: neither notification nor toast', async () => {
    app = await startApp({ store: answered, visible: false });
    await app.goto('/');
    await app.waitForAnswers('plugin:updater|check');
    await app.settled();
    assert.equal(await app.page.$('[data-sonner-toast]'), null);
    assert.deepEqual(app.plugins.notifications, []);
  });

  it('a build with no update source: the hourly check offers nothing and says nothing', async () => {
    app = await startApp({ store: answered, updatesSetUp: false, visible: false });
    await app.goto('/');
    await app.waitForAnswers('plugin:updater|check');
    await app.settled();
    assert.equal(await app.page.$('[data-sonner-toast]'), null);
    assert.deepEqual(app.plugins.notifications, []);
    assert.deepEqual(app.consoleErrors, []);
  });

  it('checks again every hour, each finding adding a toast', async () => {
    app = await startApp({ store: answered, update });
    await app.page.clock.install();
    await app.goto('/');
    await app.page.waitForSelector(`text=${toastText}`);
    await app.page.clock.fastForward('59:00');
    assert.equal(app.plugins.callsOf('plugin:updater|check').length, 1);
    await app.page.clock.fastForward('01:00');
    await waitFor(() => app.plugins.callsOf('plugin:updater|check').length === 2, 'the hourly check');
    await waitFor(
      async () => (await app.page.locator('[data-sonner-toast]', { hasText: 'Update Available' }).count()) === 2,
      'two offers',
    );
  });

  it('Install downloads and installs, shows "Installed", then restarts', async () => {
    app = await startApp({ store: answered, update });
    await app.goto('/');
    await app.page.click('[data-sonner-toast] button:has-text("Install")');
    await app.page.waitForSelector('text=Installed');
    await waitFor(() => app.plugins.restarts === 1, 'the restart');
    assert.equal(app.plugins.installs.length, 1);
    // The offer closed when Install was pressed.
    await app.page.waitForSelector(`text=${toastText}`, { state: 'detached' });
  });

  it('a failed install says why and offers the update again', async () => {
    app = await startApp({ store: answered, update, installFailure: 'the signature does not match' });
    await app.goto('/');
    await app.page.click('[data-sonner-toast] button:has-text("Install")');
    await app.page.waitForSelector('[data-sonner-toast]:has-text("the signature does not match")');
    await app.page.waitForSelector(`[data-sonner-toast]:has-text("${toastText}") button:has-text("Install")`);
    assert.equal(app.plugins.restarts, 0);

    // The offer made again installs like the first.
    app.plugins.installFailure = null;
    await app.page.click(`[data-sonner-toast]:has-text("${toastText}") button:has-text("Install")`);
    await app.page.waitForSelector('text=Installed');
    await waitFor(() => app.plugins.restarts === 1, 'the restart');
    assert.equal(app.plugins.installs.length, 2);
  });
});
