// The harness itself: the page's bridge reaches the real command layer and
// rejects with the native side's error text.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp } from './harness.js';

after(closeBrowser);

describe('bridge to the test host', () => {
  let app;
  afterEach(() => app.close());

  it('answers program commands from the real command layer, refusals as their text', async () => {
    app = await startApp({ store: { donationPopupCompleted: true } });
    await app.goto('/');
    await app.page.waitForSelector('nav');
    const names = await app.page.evaluate(() =>
      window.__TAMOLU__.invoke('select_categories', {}).then((rows) => rows.map((r) => r.name)),
    );
    assert.ok(names.includes('Code'), names.join(', '));
    assert.ok(!names.includes('Uncategorized') && !names.includes('Focus'));
    const refusal = await app.page.evaluate(() =>
      window.__TAMOLU__.invoke('no_such_command', {}).then(
        () => 'resolved',
        (error) => error,
      ),
    );
    assert.equal(refusal, 'Command no_such_command not found');
  });

  it('hands events to the page listeners until they unsubscribe', async () => {
    app = await startApp({ store: { donationPopupCompleted: true } });
    await app.goto('/');
    await app.page.waitForSelector('nav');
    await app.page.evaluate(async () => {
      window.seen = [];
      window.stop = await window.__TAMOLU__.listen('updateData', (e) => window.seen.push(e));
    });
    await app.emit('updateData', null);
    await app.page.evaluate(() => window.stop());
    await app.emit('updateData', null);
    assert.deepEqual(await app.page.evaluate(() => window.seen), [{ event: 'updateData', payload: null }]);
  });
});
