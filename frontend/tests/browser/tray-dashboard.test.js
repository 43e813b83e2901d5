// The tray's "Open Dashboard" (the program's "updateData" event) opens Home
// on today from whatever page is shown.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp } from './harness.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };

describe('Open Dashboard', () => {
  let app;
  afterEach(() => app.close());

  for (const address of ['/settings', '/reports', '/categories', '/no/such/page']) {
    it(`brings Home back from ${address}`, async () => {
      app = await startApp({ store: answered });
      await app.goto(address);
      await app.page.waitForSelector('h1');
      await app.emit('updateData', null);
      await app.page.waitForURL((url) => url.pathname === '/');
      await app.page.waitForSelector('[data-testid="home-heading"]');
      const today = new Date().toLocaleDateString('en-US', { weekday: 'long', year: 'numeric', month: 'long', day: 'numeric' });
      assert.equal((await app.page.textContent('[data-testid="home-heading"]')).trim(), today);
    });
  }
});
