// The harness itself: the page's bridge reaches the real command layer and
// rejects with the native side's error text, and the page's record of its
// calls, which the tests wait on, counts an answer only once it is in.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp, waitFor } from './harness.js';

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

  it('counts answers and refusals once they are in, and settles only with no call in flight', async () => {
    let release;
    const held = new Promise((resolve) => (release = resolve));
    app = await startApp({
      store: { donationPopupCompleted: true },
      answers: {
        held_command: () => held,
        refused_command: () => {
          throw 'no';
        },
      },
    });
    await app.goto('/');
    await app.page.waitForSelector('nav');
    await app.settled();
    const answer = app.page.evaluate(() => window.__TAMOLU__.invoke('held_command', {}));
    await waitFor(() => app.commands.includes('held_command'), 'the held call');
    let settled = false;
    const settling = app.settled().then(() => (settled = true));
    assert.equal(await app.answers('held_command'), 0);
    assert.equal(settled, false);
    release('late');
    assert.equal(await answer, 'late');
    await app.waitForAnswers('held_command', 1);
    await settling;

    const refusal = await app.page.evaluate(() => window.__TAMOLU__.invoke('refused_command', {}).catch((e) => e));
    assert.equal(refusal, 'no');
    assert.equal(await app.answers('refused_command'), 1);
  });
});
