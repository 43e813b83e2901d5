import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp, waitFor } from './harness.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };
const checks = (app) => app.commands.filter((c) => c === 'check_accessibility_permission').length;

describe('accessibility gate', () => {
  let app;
  afterEach(() => app.close());

  for (const granted of [null, true]) {
    it(`restarts the program once the check answers ${granted}`, async () => {
      app = await startApp({ store: answered, answers: { check_accessibility_permission: () => granted } });
      await app.goto('/macos/accessibility');
      await app.page.waitForSelector('text=Accessibility Permissions Needed');
      await waitFor(() => app.plugins.restarts >= 1, 'the restart', 5000);
    });
  }

  it('shows its texts without the navigation column and keeps polling while the check answers false', async () => {
    let requests = 0;
    app = await startApp({
      store: answered,
      answers: {
        check_accessibility_permission: () => false,
        request_accessibility_permission: () => {
          requests += 1;
          return null;
        },
      },
    });
    await app.goto('/macos/accessibility');
    await app.page.waitForSelector('h1:has-text("Accessibility Permissions Needed")');
    assert.notEqual(
      await app.page.$('p:has-text("Tamolu requires Accessibility Permission on MacOS in order to track your activity")'),
      null,
    );
    assert.equal(await app.page.$('nav'), null);
    await app.page.click('button:has-text("Request Accessibility Permission")');
    await waitFor(() => checks(app) >= 3, 'three checks', 6000);
    assert.equal(requests, 1);
    assert.equal(app.plugins.restarts, 0);
  });

  it('goes on polling after a failing check', async () => {
    let calls = 0;
    app = await startApp({
      store: answered,
      answers: {
        check_accessibility_permission: () => {
          calls += 1;
          if (calls === 1) throw 'database is locked';
          return null;
        },
      },
    });
    await app.goto('/macos/accessibility');
    await waitFor(() => app.plugins.restarts >= 1, 'the restart after the second check', 5000);
    assert.equal(calls, 2);
  });

  it('sends no check when left within the first second', async () => {
    app = await startApp({ store: answered, answers: { check_accessibility_permission: () => null } });
    // The page's clock moves only when the test moves it, so the gate is left
    // within its first second however slow the machine is; then the clock
    // runs on past that second.
    await app.page.clock.install();
    // Leave from and to a page that asks nothing itself: Home asks the same
    // question on its own.
    await app.goto('/settings');
    await app.page.waitForSelector('nav');
    // A jump well ahead of the page's time, however long this call takes
    // to get there; the settings page has nothing that a jump changes.
    await app.page.clock.pauseAt(await app.page.evaluate(() => Date.now() + 60000));
    // In or out through the client router, which waits for a frame: the
    // clock is moved on a frame at a time until `selector` shows. Answers
    // the page time that took.
    const reach = async (href, selector) => {
      await app.page.evaluate((h) => {
        const a = document.createElement('a');
        a.href = h;
        document.body.append(a);
        a.click();
        a.remove();
      }, href);
      let ms = 0;
      while (!(await app.page.$(selector))) {
        await app.page.clock.runFor(16);
        ms += 16;
        await app.page.waitForSelector(selector, { timeout: 250 }).catch(() => {});
      }
      return ms;
    };
    const shown =
      (await reach('/macos/accessibility', 'h1:has-text("Accessibility Permissions Needed")')) +
      (await reach('/settings', 'nav'));
    assert.ok(shown < 1000, `the gate was shown for ${shown} ms of page time`);
    await app.page.clock.runFor(3000);
    await app.page.clock.resume();
    await app.settled();
    assert.equal(checks(app), 0);
    assert.equal(app.plugins.restarts, 0);
  });
});
