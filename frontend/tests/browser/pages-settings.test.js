import { after, afterEach, beforeEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { closeBrowser, screenshotPath, startApp, waitFor } from './harness.js';
import { WORK, localDay, seedAll } from './pages-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };

const toast = (app, text) => app.page.waitForSelector(`[data-sonner-toast] >> text=${text}`);

async function weekSeconds(app) {
  const from = localDay(-7);
  const to = new Date(localDay(0).getTime() + 86_399_000);
  const report = await app.host.must({
    cmd: 'select_daily_productivity_reports',
    args: { from: from.toISOString(), to: to.toISOString() },
  });
  return report.totalSeconds;
}

// Import, then the confirmation's own Import.
async function importConfirmed(app) {
  await section(app, 'Import/Export Data').locator('button:has-text("Import")').click();
  await app.page.click('[role="alertdialog"] button:has-text("Import")');
  await app.page.waitForSelector('[role="alertdialog"]', { state: 'detached' });
}

const section = (app, heading) => app.page.locator('section', { has: app.page.locator(`h1:text-is("${heading}")`) });

describe('settings page', () => {
  let app;
  afterEach(() => app.close());

  it('shows the version and the switches, which follow the stored state', async () => {
    app = await startApp({ store: answered });
    await app.goto('/settings');
    await app.page.waitForSelector('text=Tamolu Version 0.17.26');
    const launch = section(app, 'Launch on Startup').locator('[role="switch"]');
    const collect = section(app, 'Data Collection').locator('[role="switch"]');
    assert.equal(await launch.getAttribute('aria-checked'), 'false');
    assert.equal(await collect.getAttribute('aria-checked'), 'false');
    await app.page.evaluate(() => document.fonts.ready);
    await app.page.screenshot({ path: screenshotPath('pages-settings-light.png'), fullPage: true });

    await launch.click();
    await waitFor(() => app.plugins.autostart === true, 'start with the system');
    await launch.click();
    await waitFor(() => app.plugins.callsOf('plugin:autostart|disable').length === 1, 'the disable call');

    await collect.click();
    await waitFor(() => app.commands.includes('set_is_data_collection_enabled'), 'the data-collection command');
    assert.equal(await collect.getAttribute('aria-checked'), 'true');
  });

  it('checks for an update, then installs it and restarts', async () => {
    app = await startApp({ store: answered, update: { currentVersion: '0.17.26', version: '1.2.3', date: '2026-12-01', body: '' } });
    await app.goto('/settings');
    const button = section(app, 'Check for Updates').locator('button');
    await button.click();
    await app.page.waitForSelector('button:has-text("Install 1.2.3")');
    await app.page.click('button:has-text("Install 1.2.3")');
    await waitFor(() => app.plugins.restarts === 1, 'the restart');
    assert.equal(app.plugins.installs.length, 1);
  });

  it('marks "Rematch" busy until the re-match answers, and keeps it busy after a failure', async () => {
    let finish;
    let fail = false;
    app = await startApp({
      store: answered,
      answers: {
        match_past_triggers: () =>
          new Promise((resolve, reject) => {
            finish = () => (fail ? reject('database is locked') : resolve(null));
          }),
      },
    });
    await app.goto('/settings');
    const button = section(app, 'Rematch Past Data').locator('button');
    await button.click();
    await waitFor(async () => (await button.getAttribute('disabled')) !== null, 'the busy mark');
    await button.click({ force: true });
    assert.equal(app.commands.filter((c) => c === 'match_past_triggers').length, 1);
    finish();
    await waitFor(async () => (await button.getAttribute('disabled')) === null, 'the end of the busy mark');

    fail = true;
    await button.click();
    await waitFor(() => app.commands.filter((c) => c === 'match_past_triggers').length === 2, 'the second run');
    finish();
    await app.waitForAnswers('match_past_triggers', 2);
    assert.notEqual(await button.getAttribute('disabled'), null);
  });

  it('reports crash logs when there are none, and the link does not follow its address', async () => {
    app = await startApp({ store: answered });
    await app.goto('/settings');
    await app.page.click('[data-testid="export-crash-logs"]');
    await toast(app, 'No Crash Logs found to export, yay!');
    await app.page.waitForSelector('[data-testid="export-crash-logs"]:not([disabled])');

    // The link is there when the build has the developer's address.
    const link = await app.page.$('a:has-text("X / Twitter DMs.")');
    if (link) {
      const before = app.page.url();
      await link.click();
      await app.waitForAnswers('open_url');
      assert.equal(app.page.url(), before);
    }
  });

  it('exports a real database file, deletes all data but the catalogue, and imports the file back', async () => {
    app = await startApp({ store: answered });
    await seedAll(app.host);
    const tracked = await weekSeconds(app);
    assert.ok(tracked > 0);
    const file = path.join(app.dataDir, 'backup.sqlite3');
    const database = section(app, 'Import/Export Data');
    await app.goto('/settings');

    await app.host.must({ dialog: null });
    await database.locator('button:has-text("Export")').click();
    await toast(app, 'Operation Cancelled.');

    await app.host.must({ dialog: { save: file } });
    await database.locator('button:has-text("Export")').click();
    await toast(app, 'Database Exported Successfully!');
    assert.equal(fs.readFileSync(file).subarray(0, 16).toString('latin1'), 'SQLite format 3\0');

    const categories = await app.host.must({ cmd: 'select_categories', args: {} });
    const keywords = await app.host.must({ cmd: 'select_keywords', args: {} });
    await section(app, 'Delete Data').locator('button:has-text("Delete")').click();
    const alert = await app.page.waitForSelector('[role="alertdialog"]');
    assert.match(await alert.textContent(), /This will permanently delete ALL of your activity data/);
    await app.page.click('[role="alertdialog"] button:has-text("Delete")');
    await waitFor(() => app.commands.includes('delete_all_data'), 'the delete');
    await app.page.waitForSelector('[role="alertdialog"]', { state: 'detached' });
    await waitFor(async () => (await weekSeconds(app)) === 0, 'no tracked time');
    assert.deepEqual(await app.host.must({ cmd: 'select_categories', args: {} }), categories);
    assert.deepEqual(await app.host.must({ cmd: 'select_keywords', args: {} }), keywords);

    await app.host.must({ dialog: { open: file } });
    await importConfirmed(app);
    await toast(app, 'Database Imported Successfully!');
    assert.equal(await weekSeconds(app), tracked);
    const names = (await app.host.must({ cmd: 'select_categories', args: {} })).map((c) => c.name);
    assert.ok(names.includes(WORK.category));
  });

  it('keeps the delete confirmation open on a click outside; Escape closes it without deleting', async () => {
    app = await startApp({ store: answered });
    // A click outside is handled after a short timer of the dialog's own.
    await app.page.clock.install();
    await app.goto('/settings');
    await section(app, 'Delete Data').locator('button:has-text("Delete")').click();
    await app.page.waitForSelector('[role="alertdialog"]');
    await app.page.mouse.click(10, 790);
    await app.page.clock.runFor(1000);
    await app.settled();
    assert.notEqual(await app.page.$('[role="alertdialog"][data-state="open"]'), null);
    await app.page.keyboard.press('Escape');
    await app.page.waitForSelector('[role="alertdialog"]', { state: 'detached' });
    assert.equal(app.commands.includes('delete_all_data'), false);
  });

  it('asks before an import replaces the data; Cancel and Escape import nothing', async () => {
    app = await startApp({ store: answered });
    await app.goto('/settings');
    await app.host.must({ dialog: null });
    const importButton = section(app, 'Import/Export Data').locator('button:has-text("Import")');
    for (const dismiss of [() => app.page.click('[role="alertdialog"] button:has-text("Cancel")'), () => app.page.keyboard.press('Escape')]) {
      await importButton.click();
      const alert = await app.page.waitForSelector('[role="alertdialog"]');
      assert.match(await alert.textContent(), /replaces ALL of your recorded activity/);
      await dismiss();
      await app.page.waitForSelector('[role="alertdialog"]', { state: 'detached' });
      await app.settled();
      assert.equal(app.commands.includes('import_database'), false);
    }
    await importConfirmed(app);
    await toast(app, 'Operation Cancelled.');
    assert.equal(app.commands.filter((c) => c === 'import_database').length, 1);
  });

  const refusals = [
    { name: 'not-a-database.txt', contents: 'hello', reason: 'The chosen file is not a Tamolu database.' },
    { name: 'empty.sqlite3', contents: '', reason: 'The chosen file is not a Tamolu database' },
  ];
  for (const c of refusals) {
    it(`says why an import of ${c.name} is refused, in plain words`, async () => {
      app = await startApp({ store: answered });
      await app.goto('/settings');
      const file = path.join(app.dataDir, c.name);
      fs.writeFileSync(file, c.contents);
      await app.host.must({ dialog: { open: file } });
      await importConfirmed(app);
      const shown = await app.page.waitForSelector('[data-sonner-toast][data-type="error"]');
      const text = await shown.textContent();
      assert.match(text, /Something went wrong!/);
      assert.ok(text.includes(c.reason), text);
    });
  }
});
