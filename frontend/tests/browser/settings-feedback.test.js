// The settings actions that run for a while say how they ended, in a toast,
// as the exports and imports do.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp } from './harness.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };
const toast = (app, text) => app.page.waitForSelector(`[data-sonner-toast] >> text=${text}`);
const section = (app, heading) => app.page.locator('section', { has: app.page.locator(`h1:text-is("${heading}")`) });

describe('settings actions report their end', () => {
  let app;
  afterEach(() => app.close());

  // [what, options, the section, the toast when it ended]
  const cases = [
    ['Rematch', {}, 'Rematch Past Data', 'Past Data Rematched Successfully!'],
    ['a check that finds nothing', {}, 'Check for Updates', 'Tamolu is up to date.'],
    [
      'a check in a build with no update source',
      { updatesSetUp: false },
      'Check for Updates',
      'Updates are not set up in this build.',
    ],
    [
      'a check that finds an update',
      { update: { currentVersion: '0.17.26', version: '1.2.3', date: '2026-12-01', body: '' } },
      'Check for Updates',
      'Version 1.2.3 is available to install.',
    ],
    ['a failed Rematch', { answers: { match_past_triggers: () => Promise.reject('database is locked') } }, 'Rematch Past Data', 'Something went wrong!'],
  ];
  for (const [what, options, heading, text] of cases) {
    it(`${what}: "${text}"`, async () => {
      app = await startApp({ store: answered, ...options });
      await app.goto('/settings');
      await section(app, heading).locator('button').click();
      await toast(app, text);
      assert.deepEqual(app.consoleErrors.filter((e) => !e.includes('database is locked')), []);
    });
  }
});
