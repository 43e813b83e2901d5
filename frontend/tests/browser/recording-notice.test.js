// The notice that recording is held up: it says why and how many activities
// wait, follows the core's word, costs the page nothing when the word is only
// repeated, and stays readable and out of the way on every page, in the
// smallest window too.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp } from './harness.js';
import { feed, fixtureSamples } from './home-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };
const NOTICE = '[data-testid="recording-notice"]';

const noticeText = (page) => page.$eval(NOTICE, (n) => n.textContent.trim());

// Emits `payload` until the notice says `text`, as the core repeats its word
// while held up: the page's listener may not be there yet for the first.
async function heldUp(page, payload, text) {
  await page.waitForFunction(
    ([selector, p, t]) => {
      window.__tamoluEmit?.('recordingHeldUp', p);
      return document.querySelector(selector)?.textContent.trim() === t;
    },
    [NOTICE, payload, text],
  );
}

// Records every change to the document from here on, and whether it was
// inside the notice, until `taken`.
function watchDocument(page) {
  return page.evaluate((selector) => {
    const notice = document.querySelector(selector);
    const seen = [];
    const note = (records) => {
      for (const r of records) seen.push({ type: r.type, inNotice: notice.contains(r.target) });
    };
    const observer = new MutationObserver(note);
    observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
    window.__noticeWatch = { observer, note, seen, calls: window.__tamoluCalls.total };
  }, NOTICE);
}

// The changes seen since watchDocument, after a frame and the task after it
// (by then the page has applied what an event asked of it), and how many
// calls the page sent meanwhile.
function taken(page) {
  return page.evaluate(async () => {
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const { observer, note, seen, calls } = window.__noticeWatch;
    note(observer.takeRecords());
    observer.disconnect();
    return { changes: seen, calls: window.__tamoluCalls.total - calls };
  });
}

const emit = (page, payload) => page.evaluate((p) => window.__tamoluEmit('recordingHeldUp', p), payload);

const longest = { reason: 'attempt to write a readonly database', waiting: 1200, dropped: 25 };
const longestText =
  'Recording is held up: attempt to write a readonly database. 1,200 activities are waiting to be saved. ' +
  '25 were lost because too many were waiting.';

describe('recording held up', () => {
  let app;
  afterEach(() => app.close());

  it('says why and how many wait, follows the counts, ignores repeats and goes on null', async () => {
    app = await startApp({ store: answered });
    await feed(app.host, fixtureSamples);
    await app.goto('/');
    await app.page.waitForSelector('[data-testid="activity-table"] tr[data-trigger]');
    await app.still();
    // A polite status region, there before it has anything to say, so that
    // what it then says is announced.
    assert.equal(await app.page.$eval(NOTICE, (n) => n.getAttribute('role')), 'status');
    assert.equal(await noticeText(app.page), '');

    const steps = [
      [
        { reason: 'database is locked', waiting: 1, dropped: 0 },
        'Recording is held up: database is locked. 1 activity is waiting to be saved.',
      ],
      [
        { reason: 'database is locked', waiting: 3, dropped: 0 },
        'Recording is held up: database is locked. 3 activities are waiting to be saved.',
      ],
      [
        { reason: 'database or disk is full', waiting: 7, dropped: 1 },
        'Recording is held up: database or disk is full. 7 activities are waiting to be saved. ' +
          '1 was lost because too many were waiting.',
      ],
      [longest, longestText],
      [null, ''],
    ];
    for (const [index, [payload, text]] of steps.entries()) {
      const what = JSON.stringify(payload);
      await watchDocument(app.page);
      // The first word may come before the page listens.
      if (index === 0) await heldUp(app.page, payload, text);
      else await emit(app.page, payload);
      const changed = await taken(app.page);
      assert.equal(await noticeText(app.page), text, what);
      assert.ok(changed.changes.length > 0, `the notice changed for ${what}`);
      assert.deepEqual(
        changed.changes.filter((c) => !c.inNotice),
        [],
        `nothing but the notice changed for ${what}`,
      );
      assert.equal(changed.calls, 0, `the page asked nothing for ${what}`);
      if (index > 0 && payload !== null) {
        // Only the text: the box stays, nothing is added or taken away.
        assert.deepEqual(
          changed.changes.map((c) => c.type),
          ['characterData'],
          `only the text changed for ${what}`,
        );
      }

      // The core's repeats: equal content in a fresh object each time.
      await watchDocument(app.page);
      for (let i = 0; i < 3; i++) await emit(app.page, payload === null ? null : { ...payload });
      assert.deepEqual(await taken(app.page), { changes: [], calls: 0 }, `a repeat of ${what}`);
      assert.equal(await noticeText(app.page), text, what);
    }
    assert.equal(await app.page.$(`${NOTICE} > *`), null, 'no box is left once recording is fine');
    assert.deepEqual(
      await app.page.evaluate(() => document.getAnimations().filter((a) => a.playState === 'running').length),
      0,
    );
    assert.deepEqual(app.consoleErrors, []);
  });

  for (const colorScheme of ['light', 'dark']) {
    it(`in ${colorScheme} mode, is readable and covers no control, link or toast, on every page`, async () => {
      app = await startApp({
        store: answered,
        colorScheme,
        viewport: { width: 800, height: 600 },
        update: { currentVersion: '0.17.26', version: '0.18.0', date: '2026-12-01', body: 'notes' },
      });
      await feed(app.host, fixtureSamples);
      const routes = [
        ['/', '.timeline-trigger'],
        ['/reports', '[data-testid="keyword-reports"] [data-row]'],
        ['/keywords', '[data-testid="keyword-grid"] a'],
        ['/settings', '[data-testid="version"]'],
        ['/no/such/page', 'h1'],
      ];
      for (const [route, ready] of routes) {
        await app.goto(route);
        await app.page.waitForSelector(ready);
        await app.page.waitForSelector('[data-sonner-toast][data-mounted="true"]');
        await app.page.waitForFunction(() =>
          [...document.querySelectorAll('[data-sonner-toast]')].every((t) => t.getAnimations().length === 0),
        );
        // Dimmed for idle time, the page is not what the notice is drawn on.
        await app.page.waitForFunction(() => {
          window.__tamoluEmit('idleDetected', true);
          return document.querySelector('[data-testid="app-frame"]').classList.contains('opacity-50');
        });
        await heldUp(app.page, longest, longestText);

        const found = await app.page.evaluate((selector) => {
          const box = document.querySelector(`${selector} > *`);
          const rect = box.getBoundingClientRect();
          const strip = document.querySelector('[data-testid="title-strip"]').getBoundingClientRect();
          const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
          const covered = [...document.querySelectorAll('button, a, input, nav, [data-sonner-toast]')]
            .filter((e) => !box.contains(e) && overlaps(rect, e.getBoundingClientRect()))
            .map((e) => e.textContent.trim() || e.getAttribute('aria-label') || e.tagName);

          // Any CSS colour as its sRGB bytes and alpha, as drawn.
          const rgba = (css) => {
            const canvas = document.createElement('canvas');
            canvas.width = canvas.height = 1;
            const context = canvas.getContext('2d');
            context.fillStyle = css;
            context.fillRect(0, 0, 1, 1);
            return [...context.getImageData(0, 0, 1, 1).data];
          };
          const luminance = (color) => {
            const [r, g, b] = color.slice(0, 3).map((v) => {
              const c = v / 255;
              return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
            });
            return 0.2126 * r + 0.7152 * g + 0.0722 * b;
          };
          const style = getComputedStyle(box);
          const [light, dark] = [style.color, style.backgroundColor]
            .map((c) => luminance(rgba(c)))
            .sort((a, b) => b - a);
          const faded = [];
          for (let e = box; e; e = e.parentElement) {
            if (parseFloat(getComputedStyle(e).opacity) < 1) faded.push(e.tagName);
          }
          return {
            covered,
            withinStrip: rect.top >= strip.top && rect.bottom <= strip.bottom,
            contrast: (light + 0.05) / (dark + 0.05),
            opaqueBackground: rgba(style.backgroundColor)[3] === 255,
            faded,
          };
        }, NOTICE);
        assert.deepEqual(found.covered, [], route);
        assert.ok(found.withinStrip, `${route}: the notice stays in the title strip`);
        assert.ok(found.contrast >= 4.5, `${route}: contrast ${found.contrast.toFixed(2)}`);
        assert.ok(found.opaqueBackground, `${route}: the notice has a background of its own`);
        assert.deepEqual(found.faded, [], `${route}: the notice is not dimmed`);
      }
      // The router reports the address without a page itself.
      assert.deepEqual(
        app.consoleErrors.filter((e) => !e.includes('Not found: /no/such/page')),
        [],
      );
    });
  }
});
