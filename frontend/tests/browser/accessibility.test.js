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

  it('sends no check when left within the first second', async (t) => {
    app = await startApp({ store: answered, answers: { check_accessibility_permission: () => null } });
    // Leave from and to a page that asks nothing itself: Home asks the same
    // question on its own.
    await app.goto('/settings');
    await app.page.waitForSelector('nav');
    // In and out again through the client router, timed inside the page.
    const elapsed = await app.page.evaluate(async () => {
      const follow = (href) => {
        const a = document.createElement('a');
        a.href = href;
        document.body.append(a);
        a.click();
        a.remove();
      };
      const until = async (test) => {
        while (!test()) await new Promise((r) => requestAnimationFrame(r));
      };
      follow('/macos/accessibility');
      await until(() => document.querySelector('h1')?.textContent.includes('Accessibility Permissions Needed'));
      const shown = performance.now();
      follow('/settings');
      await until(() => document.querySelector('nav'));
      return performance.now() - shown;
    });
    if (elapsed > 900) {
      t.skip(`leaving the gate took ${Math.round(elapsed)} ms here`);
      return;
    }
    await app.page.waitForTimeout(1500);
    assert.equal(checks(app), 0);
    assert.equal(app.plugins.restarts, 0);
  });
});
