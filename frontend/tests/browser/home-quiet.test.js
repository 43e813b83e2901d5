// Home while nothing changes costs nothing: no animation runs once the page
// has loaded, and new data reloads only what is on screen.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, startApp, waitFor } from './harness.js';
import { feed, fixtureSamples, manySpans } from './home-fixture.js';

after(closeBrowser);

// The page's animations: how many run now, and how many never end.
const animations = (page) =>
  page.evaluate(() => {
    const all = document.getAnimations();
    return {
      running: all.filter((a) => a.playState === 'running').length,
      endless: all.filter((a) => a.effect?.getComputedTiming().iterations === Infinity).length,
    };
  });

const pulseRuns = (page) =>
  page.evaluate(() =>
    document
      .querySelector('[data-testid="uncategorized-pulse"]')
      ?.getAnimations()
      .some((a) => a.playState === 'running'),
  );

// Waits for the pulse Home starts with to end, then counts the pulses that
// start after it in window.pulsesStarted.
async function countPulsesFromNow(page) {
  await waitFor(async () => (await animations(page)).running === 0, 'the first pulse to end');
  await page.evaluate(() => {
    window.pulsesStarted = 0;
    document.addEventListener('animationstart', (event) => {
      if (event.target.matches('[data-testid="uncategorized-pulse"]')) window.pulsesStarted++;
    });
  });
}

// The boxes that clip the first element `selector` matches, up to `stop`:
// each one's corner radii, and whether its corners stay inside the nearest
// rounded border drawn round it.
const clipsRound = (page, selector, stop) =>
  page.$eval(
    selector,
    (element, stop) => {
      const found = [];
      for (let box = element.parentElement; box && !box.matches(stop); box = box.parentElement) {
        const style = getComputedStyle(box);
        if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
        const radii = ['TopLeft', 'TopRight', 'BottomLeft', 'BottomRight'].map((c) => style[`border${c}Radius`]);
        let framed = box.parentElement;
        while (framed && parseFloat(getComputedStyle(framed).borderTopLeftRadius) === 0) framed = framed.parentElement;
        let cornersInside = true;
        if (framed) {
          const r = parseFloat(getComputedStyle(framed).borderTopLeftRadius);
          const [inner, outer] = [box.getBoundingClientRect(), framed.getBoundingClientRect()];
          const inset = Math.min(inner.left - outer.left, inner.top - outer.top, outer.right - inner.right, outer.bottom - inner.bottom);
          cornersInside = inset >= r * (1 - Math.SQRT1_2);
        }
        found.push({ radii, cornersInside });
      }
      return found;
    },
    stop,
  );
const SQUARE_INSIDE = { radii: ['0px', '0px', '0px', '0px'], cornersInside: true };

// Starts Home on the fixture day (two uncategorized spans) and records the
// pages of uncategorized spans the page asks for.
async function homeWithUncategorized() {
  const asked = [];
  const app = await startApp({
    store: { donationPopupCompleted: true },
    answers: {
      select_all_uncategorized_triggers_with_pagination: (args) => {
        asked.push(args);
        return app.host.must({ cmd: 'select_all_uncategorized_triggers_with_pagination', args });
      },
    },
  });
  await feed(app.host, fixtureSamples);
  await app.goto('/');
  await app.page.waitForSelector('[data-testid="uncategorized-button"]');
  await app.page.waitForSelector('[data-testid="keyword-reports"] [data-row]');
  await app.page.waitForSelector('[data-testid="activity-table"] tr[data-trigger]');
  return { app, asked };
}

describe('Home at rest', () => {
  let app;
  afterEach(() => app.close());

  it('pulses the uncategorized dot, then rests with no animation running', async () => {
    let asked;
    ({ app, asked } = await homeWithUncategorized());
    const { page } = app;
    assert.equal((await animations(page)).endless, 0);
    await waitFor(async () => (await animations(page)).running === 0, 'every animation to end');
    assert.ok(asked.length > 0);

    // More to categorize than before: the dot pulses again, and rests again.
    await feed(app.host, [
      { at: [11, 0], title: 'Another obscure page', url: 'https://elsewhere.example/x', executable_name: '/usr/bin/firefox' },
      { at: [11, 5], title: 'end of the day', url: null, executable_name: '/usr/bin/xterm' },
    ]);
    await app.emit('newWindowData', 0);
    await waitFor(() => pulseRuns(page), 'the dot to pulse for the new span');
    // One pulse: under software painting every frame of it costs the web
    // process and the program as much as a reload of Home.
    const pulseLasts = await page.evaluate(() =>
      document.querySelector('[data-testid="uncategorized-pulse"]').getAnimations()[0].effect.getComputedTiming().activeDuration,
    );
    assert.ok(pulseLasts <= 1000, `the pulse lasts ${pulseLasts} ms`);
    await waitFor(async () => (await animations(page)).running === 0, 'the pulse to end');
    assert.equal((await animations(page)).endless, 0);
  });

  it('starts no pulse for a span that leaves the count as it was, nor on coming back to Home', async () => {
    ({ app } = await homeWithUncategorized());
    const { page } = app;
    await countPulsesFromNow(page);
    const cases = [
      [
        'new data that leaves the count as it was',
        async () => {
          const asked = await app.answers('select_all_uncategorized_triggers_with_pagination');
          await app.emit('newWindowData', 0);
          await app.waitForAnswers('select_all_uncategorized_triggers_with_pagination', asked + 1);
        },
      ],
      [
        'Home made again after another page',
        async () => {
          await page.click('nav a[href="/reports"]');
          await page.waitForSelector('[data-testid="uncategorized-button"]', { state: 'detached' });
          await page.click('nav a[href="/"]');
          await page.waitForSelector('[data-testid="uncategorized-button"]');
        },
      ],
    ];
    for (const [what, step] of cases) {
      await step();
      await app.settled();
      // A pulse would have started by the time the page's other animations
      // (the summary's bars, drawn anew with Home) have ended.
      await waitFor(async () => (await animations(page)).running === 0, 'every animation to end');
      assert.equal(await page.evaluate(() => window.pulsesStarted), 0, what);
    }
  });

  it('pulses once while the user works in another program, and again once they have been back', async () => {
    ({ app } = await homeWithUncategorized());
    const { page } = app;
    await countPulsesFromNow(page);
    // Another window in front takes the focus from Home's, as the window of
    // another program does (the browser would otherwise call every page
    // focused).
    const cdp = await app.context.newCDPSession(page);
    await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
    const elsewhere = await app.context.newPage();
    const bringToFront = async (shown, focused, what) => {
      await shown.bringToFront();
      await waitFor(async () => (await page.evaluate(() => document.hasFocus())) === focused, what);
    };
    const workElsewhere = () => bringToFront(elsewhere, false, 'Home to lose the focus');
    const lookAtHome = () => bringToFront(page, true, 'Home to have the focus');
    let minute = 0;
    const newSpan = async () => {
      minute += 5;
      const asked = await app.answers('select_all_uncategorized_triggers_with_pagination');
      await feed(app.host, [
        { at: [11, minute], title: `Obscure page ${minute}`, url: `https://elsewhere.example/${minute}`, executable_name: '/usr/bin/firefox' },
      ]);
      await app.emit('newWindowData', 0);
      await app.waitForAnswers('select_all_uncategorized_triggers_with_pagination', asked + 1);
      await app.settled();
      await waitFor(async () => (await animations(page)).running === 0, 'every animation to end');
      return page.evaluate(() => window.pulsesStarted);
    };
    await workElsewhere();
    assert.equal(await newSpan(), 1, 'the first span while away pulses');
    assert.equal(await newSpan(), 1, 'a later one does not');
    assert.equal(await newSpan(), 1, 'nor the one after');
    // Back to Tamolu and away again: the next span pulses once more.
    await lookAtHome();
    await workElsewhere();
    assert.equal(await newSpan(), 2, 'the first span after a look pulses');
    assert.equal(await newSpan(), 2, 'and only that one');
    // While the user looks at Home, each one does.
    await lookAtHome();
    assert.equal(await newSpan(), 3);
    assert.equal(await newSpan(), 4);
  });

  it('asks only for the count while the dialog is closed, and for the rows once it opens', async () => {
    let asked;
    ({ app, asked } = await homeWithUncategorized());
    const { page } = app;
    assert.deepEqual(asked, asked.map(() => ({ currentPage: 1, limit: 1 })));

    // New data while shown: the button's count is asked again, no rows.
    const before = asked.length;
    await app.emit('newWindowData', 0);
    await waitFor(() => asked.length > before, 'the count to be asked again');
    assert.deepEqual(asked.slice(before), asked.slice(before).map(() => ({ currentPage: 1, limit: 1 })));

    // Hidden: nothing at all.
    await waitFor(async () => (await animations(page)).running === 0, 'the page to settle');
    app.plugins.visible = false;
    const hidden = app.commands.length;
    const visibilityAsked = app.plugins.callsOf('plugin:window|is_visible').length;
    await app.emit('newWindowData', 0);
    await waitFor(
      () => app.plugins.callsOf('plugin:window|is_visible').length > visibilityAsked,
      'the page to ask whether it is shown',
    );
    // The answer reaches the page before this round trip does.
    await page.evaluate(() => null);
    assert.deepEqual(app.commands.slice(hidden), []);
    app.plugins.visible = true;

    // Open, the rows come; new data then asks for them again.
    await page.click('[data-testid="uncategorized-button"]');
    await page.waitForSelector('[data-testid="uncategorized-dialog"] tr[data-trigger]');
    assert.deepEqual(asked.at(-1), { currentPage: 1, limit: 100 });
    await feed(app.host, [
      { at: [11, 0], title: 'Another obscure page', url: 'https://elsewhere.example/x', executable_name: '/usr/bin/firefox' },
      { at: [11, 5], title: 'end of the day', url: null, executable_name: '/usr/bin/xterm' },
    ]);
    await app.emit('newWindowData', 0);
    await page.waitForSelector('[data-testid="uncategorized-dialog"] tr:has-text("Another obscure page")');
    assert.deepEqual(asked.at(-1), { currentPage: 1, limit: 100 });
  });

  it("makes in the click's task only the dialog's rows in view, and the rest after it", async () => {
    app = await startApp({ store: { donationPopupCompleted: true } });
    await feed(app.host, manySpans(150));
    await app.goto('/');
    const { page } = app;
    const dialog = '[data-testid="uncategorized-dialog"]';
    const allRows = async () => (await page.$$(`${dialog} tr[data-trigger]`)).length === 100;
    await page.click('[data-testid="uncategorized-button"]');
    await waitFor(allRows, 'the rows of the first page');
    await page.keyboard.press('Escape');
    await page.waitForSelector(dialog, { state: 'detached' });
    // Opened again, the rows kept from before are drawn at once: those that
    // fill the scroll area, none below it. (The timer, set before the click,
    // runs before any task the click starts.)
    const made = await page.evaluate(
      (dialog) =>
        new Promise((resolve) => {
          setTimeout(() => {
            const area = document.querySelector(`${dialog} .overflow-auto`);
            const bottom = area.getBoundingClientRect().bottom;
            const rows = [...area.querySelectorAll('tr[data-trigger]')].map((row) => row.getBoundingClientRect());
            resolve({ filled: rows.at(-1).bottom >= bottom, below: rows.filter((row) => row.top >= bottom).length });
          }, 0);
          document.querySelector('[data-testid="uncategorized-button"]').click();
        }),
      dialog,
    );
    assert.deepEqual(made, { filled: true, below: 0 });
    await waitFor(allRows, 'the rest of the rows');
  });

  // The web view composites a scroll area as a layer of its own; rounded
  // corners on it, or on a box that clips it, need a clipping shader that
  // nothing else on the page uses, built on the dialog's first opening.
  it("clips the dialog's rows with no rounded corner, and keeps them inside the rounded border", async () => {
    ({ app } = await homeWithUncategorized());
    const { page } = app;
    await page.click('[data-testid="uncategorized-button"]');
    await page.waitForSelector('[data-testid="uncategorized-dialog"] tr[data-trigger]');
    const clips = await clipsRound(page, '[data-testid="uncategorized-dialog"] tr[data-trigger]', '[data-testid="uncategorized-dialog"]');
    assert.ok(clips.length > 0, 'the rows scroll in an area of their own');
    assert.deepEqual(clips, clips.map(() => SQUARE_INSIDE));
  });

  // Home paints its panels again after every stored span. The web view
  // blurs a box shadow anew whenever it paints any part of its box, and
  // clips a layer (a scroll area, a growing bar) with rounded corners by that
  // shader in every frame: where it paints and composites in software, the
  // two were most of what a stored span cost.
  it('blurs no shadow round a panel, and clips no layer of Home with a rounded corner', async () => {
    ({ app } = await homeWithUncategorized());
    const { page } = app;
    // Every box taller than a button that wears a blurred shadow, and the
    // panels that wear one drawn as a picture. The timeline's blocks keep
    // their faint one: the whole timeline left out of Home changed nothing
    // measurable.
    const shadows = await page.$$eval('main *', (all) => {
      const name = (e) => e.dataset.testid ?? e.dataset.card ?? e.className;
      const tall = all.filter((e) => e.getBoundingClientRect().height > 40 && !e.matches('.timeline-trigger'));
      return {
        blurred: tall
          .filter((e) => getComputedStyle(e).boxShadow.split(/,(?![^(]*\))/).some((layer) => !/rgba\(0, 0, 0, 0\)|^\s*none/.test(layer)))
          .map(name),
        drawn: tall.filter((e) => getComputedStyle(e, '::before').borderImageSource !== 'none').map(name),
      };
    });
    assert.deepEqual(shadows, {
      blurred: [],
      drawn: ['Focus', 'Productive', 'Neutral', 'Unproductive', 'category-reports', 'keyword-reports', 'activity-table'],
    });
    for (const rows of [
      '[data-testid="category-reports"] [data-row]',
      '[data-testid="keyword-reports"] [data-row]',
      '[data-testid="activity-table"] tr[data-trigger]',
    ]) {
      const clips = await clipsRound(page, rows, 'main');
      // The panel's own area, and the page's.
      assert.equal(clips.length, 2, rows);
      assert.deepEqual(clips, clips.map(() => SQUARE_INSIDE), rows);
    }
    // A summary bar grows by a transform, as a layer of its own: no rounded
    // corner clips it (its own corners follow its card's), only the page's
    // area.
    assert.deepEqual(await clipsRound(page, '[data-card] [data-part="bar"]', 'main'), [SQUARE_INSIDE]);
  });

  it("opens one categorize form, at the clicked row, with that row's choices", async () => {
    ({ app } = await homeWithUncategorized());
    const { page } = app;
    await page.click('[data-testid="uncategorized-button"]');
    const rows = '[data-testid="uncategorized-dialog"] tr[data-trigger]';
    await page.waitForSelector(rows);
    await page.click(`${rows}:has-text("Draft 7") button:has-text("Categorize")`);
    await page.waitForSelector('[data-testid="categorize-form"]');
    assert.equal(await page.locator('[data-testid="categorize-form"]').count(), 1);
    await page.click('[data-testid="categorize-form"] [data-testid="keyword-select"]');
    assert.deepEqual(
      await page.$$eval('[data-select-item]', (items) => items.map((i) => i.textContent.trim())),
      ['zettelpad'],
    );
    await page.keyboard.press('Escape');
    // Another row's button moves the form there, with that row's choices.
    await page.click(`${rows}:has-text("Obscure page") button:has-text("Categorize")`);
    await waitFor(
      async () =>
        (await page.getAttribute(`${rows}:has-text("Obscure page") button:has-text("Categorize")`, 'aria-expanded')) ===
        'true',
      'the second row to own the form',
    );
    await page.click('[data-testid="categorize-form"] [data-testid="keyword-select"]');
    assert.deepEqual(
      await page.$$eval('[data-select-item]', (items) => items.map((i) => i.textContent.trim())),
      ['firefox', 'obscure-site.example', 'https://www.obscure-site.example/deep/page'],
    );
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('[data-testid="categorize-form"]').count(), 1);
  });
});

// New data redraws what changed and leaves the rest of what is drawn in
// place: the rows on screen stay the same elements.
describe('Home after new data', () => {
  let app;
  afterEach(() => app.close());

  const tag = (page, selector) => page.$eval(selector, (element) => (element.dataset.kept = 'yes'));
  const kept = (page, selector) => page.$eval(selector, (element) => element.dataset.kept === 'yes');
  const newSpan = [
    { at: [11, 0], title: 'Another obscure page', url: 'https://elsewhere.example/x', executable_name: '/usr/bin/firefox' },
    { at: [11, 5], title: 'end of the day', url: null, executable_name: '/usr/bin/xterm' },
  ];

  it('keeps the dialog rows drawn when the open list loads again, and the page under it untouched', async () => {
    ({ app } = await homeWithUncategorized());
    const { page } = app;
    const rows = '[data-testid="uncategorized-dialog"] tr[data-trigger]';
    // The dialog is drawn in a holder of its own, never appended to the
    // body: a change of the body's last child restyles all of Home.
    await page.evaluate(() => {
      window.bodyChildrenChanged = 0;
      new MutationObserver((records) => (window.bodyChildrenChanged += records.length)).observe(document.body, { childList: true });
    });
    await page.click('[data-testid="uncategorized-button"]');
    await page.waitForSelector(`${rows}:has-text("Draft 7")`);
    await tag(page, `${rows}:has-text("Draft 7")`);
    // The rows' buttons wear their shadow as a picture: none is left for the
    // web view to blur whenever it paints the dialog.
    const shadows = await page.$$eval(`${rows} *`, (all) =>
      all.map((e) => ({
        blurred: getComputedStyle(e).boxShadow.split(/,(?![^(]*\))/).some((layer) => !/rgba\(0, 0, 0, 0\)|^\s*none/.test(layer)),
        drawn: getComputedStyle(e, '::before').borderImageSource !== 'none',
      })),
    );
    assert.equal(shadows.filter((e) => e.blurred).length, 0);
    assert.equal(shadows.filter((e) => e.drawn).length, 2);
    // Nor is the window behind the dialog blurred, which the web view does
    // again for every frame drawn while the dialog is open.
    assert.deepEqual(
      await page.$$eval('[data-dialog-overlay]', (all) => all.map((e) => getComputedStyle(e).backdropFilter || 'none')),
      ['none'],
    );
    await feed(app.host, newSpan);
    await app.emit('newWindowData', 0);
    await page.waitForSelector(`${rows}:has-text("Another obscure page")`);
    assert.equal(await kept(page, `${rows}:has-text("Draft 7")`), true);
    // Opening blocks nothing that every element of the page inherits; the
    // overlay alone takes a click beside the dialog, which closes it.
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).pointerEvents), 'auto');
    // Nor does it lock the body's scrolling (the page scrolls in its own
    // area): the lock writes the body's style, which restyles all of Home.
    assert.equal(await page.evaluate(() => document.body.getAttribute('style')), null);
    await page.mouse.click(5, 400);
    await page.waitForSelector('[data-testid="uncategorized-dialog"]', { state: 'detached' });
    assert.equal(await page.evaluate(() => window.bodyChildrenChanged), 0);
  });

  it('updates the report rows in place: none is taken away and drawn again, and no bar runs a transition', async () => {
    // More keywords than the list draws in one slice.
    let asked = 0;
    const keywords = (extra) =>
      Array.from({ length: 150 }, (_, i) => ({ id: 1000 + i, keyword: `kw${i}`, seconds: 300 - i + (i === 120 ? extra : 0) }));
    app = await startApp({
      store: { donationPopupCompleted: true },
      answers: { select_daily_keyword_reports: () => keywords(asked++ === 0 ? 0 : 3600) },
    });
    const { page } = app;
    await feed(app.host, fixtureSamples);
    await app.goto('/');
    const row = '[data-testid="keyword-reports"] [data-row]:nth-child(121)';
    await page.waitForSelector(`${row}:has-text("kw120")`);
    await waitFor(async () => (await page.$$('[data-testid="keyword-reports"] [data-row]')).length === 150, 'every row drawn');
    await tag(page, row);
    await page.evaluate(() => {
      window.transitionsRun = 0;
      document.addEventListener('transitionrun', () => window.transitionsRun++);
    });
    // A new span changes the day's total, so every bar moves.
    await feed(app.host, newSpan);
    await app.emit('newWindowData', 0);
    await page.waitForSelector(`${row} [data-part="duration"]:has-text("1h 3m")`);
    assert.equal(await kept(page, row), true);
    assert.equal(await page.evaluate(() => window.transitionsRun), 0);
  });

  it('draws every activity row as tall as the next, with or without an address and keywords', async () => {
    // Home's content is taller than the window and scrolls in one layer: a
    // new span that changes the table's height by a pixel makes the web view
    // paint that whole layer again, where an equal row only repaints the
    // table.
    app = await startApp({ store: { donationPopupCompleted: true } });
    const { page } = app;
    await feed(app.host, fixtureSamples);
    await app.goto('/');
    await page.waitForSelector('[data-testid="activity-table"] tr[data-trigger] [data-cell="keywords"] a');
    const rows = await page.$$eval('[data-testid="activity-table"] tr[data-trigger]', (trs) =>
      trs.map((tr) => ({
        height: tr.getBoundingClientRect().height,
        url: tr.querySelector('[data-cell="url"] button') !== null,
        keywords: tr.querySelectorAll('[data-cell="keywords"] a').length,
      })),
    );
    // The fixture has each kind of row.
    for (const kind of [(r) => r.url && r.keywords > 0, (r) => !r.url && r.keywords > 0, (r) => r.url && r.keywords === 0, (r) => !r.url && r.keywords === 0]) {
      assert.ok(rows.some(kind), JSON.stringify(rows));
    }
    assert.deepEqual(new Set(rows.map((r) => r.height)).size, 1, JSON.stringify(rows));
  });

  it("keeps Home's content as tall as it was when a span lengthens the day's table", async () => {
    // The web view keeps Home's scrolling content as one layer and paints a
    // layer that changes size again whole.
    ({ app } = await homeWithUncategorized());
    const { page } = app;
    await app.settled();
    const extent = () =>
      page.evaluate(() => {
        const content = document.querySelector('.page-scroll');
        return content.lastElementChild.getBoundingClientRect().bottom - content.getBoundingClientRect().top + content.scrollTop;
      });
    const rows = () => page.$$eval('[data-testid="activity-table"] tr[data-trigger]', (all) => all.length);
    const [before, rowsBefore] = [await extent(), await rows()];
    await feed(app.host, newSpan);
    await app.emit('newWindowData', 0);
    await page.waitForSelector('[data-testid="activity-table"] tr[data-trigger]:has-text("Another obscure page")');
    await app.settled();
    assert.ok((await rows()) > rowsBefore);
    assert.equal(await extent(), before);
  });

  it("leaves the timeline's blocks as they are when only the day's total grows", async () => {
    // The day's total grows by 30 s with each answer; its blocks stay the
    // same (the seconds of the stored span went to an entry of another
    // view): every block is as wide as before, and nothing is written.
    let asked = 0;
    app = await startApp({
      store: { donationPopupCompleted: true },
      answers: {
        select_timeline_triggers: async (args) => {
          const [total, max, entries] = await app.host.must({ cmd: 'select_timeline_triggers', args });
          return [total + 30 * asked++, max, entries];
        },
      },
    });
    const { page } = app;
    await feed(app.host, fixtureSamples);
    await app.goto('/');
    await page.waitForSelector('.timeline-trigger');
    await app.settled();
    const widths = () => page.$$eval('.timeline-trigger', (all) => all.map((b) => b.getBoundingClientRect().width));
    const before = await widths();
    await page.evaluate(() => {
      window.blocksWritten = 0;
      new MutationObserver((records) => (window.blocksWritten += records.length)).observe(
        document.querySelector('[data-testid="timeline"]'),
        { subtree: true, attributes: true },
      );
    });
    const answered = await app.answers('select_timeline_triggers');
    await app.emit('newWindowData', 0);
    await app.waitForAnswers('select_timeline_triggers', answered + 1);
    await app.settled();
    assert.equal(await page.evaluate(() => window.blocksWritten), 0);
    assert.deepEqual(await widths(), before);
  });

  it('draws the answers a stored span brings together, in one frame', async () => {
    ({ app } = await homeWithUncategorized());
    const { page } = app;
    await app.settled();
    // Numbers the frames, and notes which views change in each. A report
    // row's share and bar follow both its own answer and the day's total, so
    // they are not counted.
    await page.evaluate(() => {
      window.frame = 0;
      const beat = () => {
        window.frame++;
        requestAnimationFrame(beat);
      };
      requestAnimationFrame(beat);
      const views = [
        ['timeline', '[data-testid="timeline"]'],
        ['activity', '[data-testid="activity-table"]'],
        ['count', '[data-testid="uncategorized-button"]'],
        ['shares', '[data-part="share"], [role="progressbar"]'],
        ['total', '[data-testid="total-time"], [data-testid="productivity-summary"]'],
        ['categories', '[data-testid="category-reports"]'],
        ['keywords', '[data-testid="keyword-reports"]'],
      ];
      window.changes = [];
      new MutationObserver((records) => {
        for (const record of records) {
          const node = record.target.nodeType === Node.ELEMENT_NODE ? record.target : record.target.parentElement;
          const view = views.find(([, selector]) => node?.closest(selector));
          if (view && view[0] !== 'shares') window.changes.push([window.frame, view[0]]);
        }
      }).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
    });
    await feed(app.host, newSpan);
    await app.emit('newWindowData', 0);
    await page.waitForSelector('[data-testid="activity-table"] tr[data-trigger]:has-text("Another obscure page")');
    await app.settled();
    const byFrame = new Map();
    for (const [frame, view] of await page.evaluate(() => window.changes)) {
      byFrame.set(frame, new Set([...(byFrame.get(frame) ?? []), view]));
    }
    assert.equal(byFrame.size, 1, JSON.stringify([...byFrame].map(([frame, views]) => [frame, [...views]])));
    assert.ok([...byFrame.values()][0].size >= 4, 'most views changed');
  });

  it('applies the answers a stored span brings without waiting for a frame', async () => {
    // The web view draws a frame only when something on the page changed:
    // here no frame comes at all, and every view still shows the new span
    // once its answers are in.
    ({ app } = await homeWithUncategorized());
    const { page } = app;
    await app.settled();
    const total = await page.textContent('[data-testid="total-time"]');
    await page.evaluate(() => {
      window.heldFrames = [];
      window.requestAnimationFrame = (callback) => window.heldFrames.push(callback);
    });
    await feed(app.host, newSpan);
    const sent = () => page.evaluate(() => window.__tamoluCalls.total);
    const before = await sent();
    await app.emit('newWindowData', 0);
    await page.waitForFunction(
      (before) => window.__tamoluCalls.total >= before + 6 && window.__tamoluCalls.inFlight === 0,
      before,
      { polling: 20 },
    );
    // The answers' own tasks have run by the time this one does.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
    const shown = await page.evaluate(() => ({
      frames: window.heldFrames.length > 0,
      row: document.querySelector('[data-testid="activity-table"]').textContent.includes('Another obscure page'),
      total: document.querySelector('[data-testid="total-time"]').textContent,
    }));
    assert.equal(shown.row, true, 'the new row');
    assert.notEqual(shown.total, total, 'the new total');
  });

  it('keeps one reload in flight for a burst of stored spans, and draws them all with the next', async () => {
    let inFlight = 0;
    let most = 0;
    let asked = 0;
    let gate = null;
    app = await startApp({
      store: { donationPopupCompleted: true },
      answers: {
        select_timeline_triggers: async (args) => {
          asked += 1;
          inFlight += 1;
          most = Math.max(most, inFlight);
          await gate?.promise;
          inFlight -= 1;
          return app.host.must({ cmd: 'select_timeline_triggers', args });
        },
      },
    });
    const { page } = app;
    await feed(app.host, fixtureSamples);
    await app.goto('/');
    await page.waitForSelector('.timeline-trigger');
    await app.settled();
    most = 0;
    asked = 0;
    let release;
    gate = { promise: new Promise((resolve) => (release = resolve)) };
    await feed(app.host, newSpan);
    for (let i = 0; i < 5; i++) await app.emit('newWindowData', 0);
    // Every event has been heard once nothing is in flight but the held
    // answers: whatever the burst asks, it has asked by then.
    await waitFor(
      async () => asked > 0 && (await page.evaluate(() => window.__tamoluCalls.inFlight)) === inFlight,
      'the calls of the burst',
    );
    release();
    gate = null;
    await page.waitForSelector('[data-testid="activity-table"] tr[data-trigger]:has-text("Another obscure page")');
    await app.settled();
    assert.equal(most, 1);
    assert.ok(asked <= 2, `${asked} reloads for one burst`);
  });

  it("rewrites only the bars that visibly move when a span nudges the day's total", async () => {
    // A long day: one more span moves the total by 30 s of 100,000 and so
    // every row's exact share, but no bar by a thousandth of its track;
    // only kw7, which grows by an hour, moves.
    let totals = 0;
    let reports = 0;
    const keywords = (extra) =>
      Array.from({ length: 150 }, (_, i) => ({ id: 1000 + i, keyword: `kw${i}`, seconds: 20000 - 100 * i + (i === 7 ? extra : 0) }));
    app = await startApp({
      store: { donationPopupCompleted: true },
      answers: {
        select_daily_productivity_reports: async (args) => ({
          ...(await app.host.must({ cmd: 'select_daily_productivity_reports', args })),
          totalSeconds: totals++ === 0 ? 100000 : 100030,
        }),
        select_daily_keyword_reports: () => keywords(reports++ === 0 ? 0 : 3600),
      },
    });
    const { page } = app;
    await feed(app.host, fixtureSamples);
    await app.goto('/');
    const list = '[data-testid="keyword-reports"]';
    await page.waitForSelector('[data-testid="total-time"]:has-text("27h 46m")');
    await waitFor(async () => (await page.$$(`${list} [data-row]`)).length === 150, 'every row drawn');
    await page.evaluate((selector) => {
      window.barsWritten = new Set();
      const list = document.querySelector(selector);
      new MutationObserver((records) => {
        for (const record of records) {
          const row = record.target.closest('[data-row]');
          if (record.target.closest('[role="progressbar"]')) window.barsWritten.add(row.querySelector('[data-part="name"]').textContent);
        }
      }).observe(list, { subtree: true, attributes: true });
    }, list);
    await feed(app.host, newSpan);
    await app.emit('newWindowData', 0);
    await page.waitForSelector('[data-testid="total-time"]:has-text("27h 47m")');
    await page.waitForSelector(`${list} [data-row]:nth-child(8) [data-part="duration"]:has-text("6h 21m")`);
    assert.deepEqual(await page.evaluate(() => [...window.barsWritten]), ['kw7']);
  });
});
