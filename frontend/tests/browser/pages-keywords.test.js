import { after, afterEach, beforeEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, refusal, screenshotPath, startApp, waitFor } from './harness.js';
import { FUN, WEEK_DAYS, WORK, seedAll } from './pages-fixture.js';

after(closeBrowser);

const answered = { donationPopupCompleted: true };

const stored = (app, keywordId) => app.host.must({ cmd: 'select_keyword_by_id', args: { keywordId } });
const saves = (app) => app.commands.filter((c) => c === 'update_keywords').length;

describe('keywords list', () => {
  let app;
  beforeEach(async () => {
    app = await startApp({ store: answered });
    await seedAll(app.host);
  });
  afterEach(() => app.close());

  it('lists every keyword with its productivity colour and filters the one loaded list', async () => {
    await app.goto('/keywords');
    const work = await app.page.waitForSelector(`[data-testid="keyword-grid"] a:has-text("${WORK.keyword}")`);
    const fun = await app.page.$(`[data-testid="keyword-grid"] a:has-text("${FUN.keyword}")`);
    const rightBorder = (e) => e.evaluate((a) => getComputedStyle(a).borderRightColor);
    assert.equal(await rightBorder(work), 'rgb(45, 212, 191)');
    assert.equal(await rightBorder(fun), 'rgb(251, 113, 133)');
    await app.page.screenshot({ path: screenshotPath('pages-keywords-light.png') });

    await app.page.fill('input[placeholder="Search"]', 'ZQX');
    await waitFor(
      async () => (await app.page.$$('[data-testid="keyword-grid"] a')).length === 2,
      'the two fixture keywords',
    );
    await app.page.fill('input[placeholder="Search"]', 'zqx(');
    await waitFor(async () => (await app.page.$$('[data-testid="keyword-grid"] a')).length === 0, 'no keyword');
    assert.equal(app.commands.filter((c) => c === 'select_keywords').length, 1);
  });
  it('opens the details of a keyword added through the dialog', async () => {
    await app.goto('/keywords');
    await app.page.waitForSelector(`[data-testid="keyword-grid"] a:has-text("${WORK.keyword}")`);
    await app.page.click('button:has-text("Add Keyword")');
    await app.page.click('[role="dialog"] [role="combobox"]');
    await app.page.fill('input[placeholder="Search category..."]', FUN.category);
    await app.page.click(`[data-command-item]:has-text("${FUN.category}")`);
    await app.page.fill('[role="dialog"] #keyword', 'zqxadded');
    await app.page.click('[role="dialog"] button:has-text("Save changes")');
    await app.page.waitForURL(/\/keywords\/\d+$/);
    const keywordId = Number(new URL(app.page.url()).pathname.split('/').pop());
    assert.equal((await stored(app, keywordId)).keyword, 'zqxadded');
    await app.page.waitForSelector('[data-testid="name-chip"]:has-text("zqxadded")');
  });
});

// The list's tiles wear the outline buttons' small shadow as a picture: next
// to a copy wearing the shadow itself, a tile looks the same, and the page
// has no shadow left to blur.
describe('keyword tiles', () => {
  let app;
  afterEach(() => app.close());

  for (const colorScheme of ['light', 'dark']) {
    it(`look as with the shadow itself (${colorScheme})`, async () => {
      app = await startApp({ store: answered, colorScheme });
      await seedAll(app.host);
      await app.goto('/keywords');
      await app.page.waitForSelector(`[data-testid="keyword-grid"] a:has-text("${WORK.keyword}")`);
      await app.page.evaluate(() => document.fonts.ready);

      // A tile as the page draws it, and the same with the box shadow of
      // the outline buttons, side by side on the page's background.
      const blurred = await app.page.evaluate((name) => {
        const tile = [...document.querySelectorAll('[data-testid="keyword-grid"] a')].find((a) => a.textContent.includes(name));
        const shelf = document.createElement('div');
        shelf.className = 'bg-background isolate fixed left-0 top-0 z-50 flex flex-col gap-4 p-4';
        shelf.style.width = `${tile.offsetWidth + 32}px`;
        const drawn = tile.cloneNode(true);
        const boxed = tile.cloneNode(true);
        boxed.classList.remove('drawn-shadow-sm', 'shadow-none');
        boxed.classList.add('shadow-sm');
        drawn.id = 'drawn';
        boxed.id = 'boxed';
        shelf.append(drawn, boxed);
        document.body.append(shelf);
        // What the page itself leaves to blur: its tiles' visible box shadows.
        return [...document.querySelectorAll('[data-testid="keyword-grid"] a')].filter((a) =>
          getComputedStyle(a).boxShadow.split(/,(?![^(]*\))/).some((layer) => !/rgba\(0, 0, 0, 0\)|^\s*none/.test(layer)),
        ).length;
      }, WORK.keyword);
      assert.equal(blurred, 0);

      // Around the tiles, where the shadow lies (inside, both are the same
      // tile).
      const MARGIN = 8;
      const around = async (id) => {
        const box = await app.page.$eval(`#${id}`, (e) => e.getBoundingClientRect().toJSON());
        const clip = { x: box.x - MARGIN, y: box.y - MARGIN, width: box.width + 2 * MARGIN, height: box.height + 2 * MARGIN };
        return (await app.page.screenshot({ clip })).toString('base64');
      };
      const [drawn, boxed] = [await around('drawn'), await around('boxed')];
      const largest = await app.page.evaluate(
        async ([a, b, margin]) => {
          const pixels = async (png) => {
            const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
            const context = new OffscreenCanvas(image.width, image.height).getContext('2d');
            context.drawImage(image, 0, 0);
            return context.getImageData(0, 0, image.width, image.height);
          };
          const [pa, pb] = [await pixels(a), await pixels(b)];
          if (pa.width !== pb.width || pa.height !== pb.height) return 255;
          let most = 0;
          for (let y = 0; y < pa.height; y++) {
            for (let x = 0; x < pa.width; x++) {
              const inside = x >= margin && x < pa.width - margin && y >= margin && y < pa.height - margin;
              if (inside) continue;
              for (let c = 0; c < 3; c++) {
                const i = (y * pa.width + x) * 4 + c;
                most = Math.max(most, Math.abs(pa.data[i] - pb.data[i]));
              }
            }
          }
          return most;
        },
        [drawn, boxed, MARGIN],
      );
      // The web view blurs both; they differ by rounding at most.
      assert.ok(largest <= 3, `a pixel around the tile differs by ${largest}`);
    });
  }
});

describe('keyword page', () => {
  let app;
  let ids;
  beforeEach(async () => {
    app = await startApp({ store: answered });
    ids = await seedAll(app.host);
  });
  afterEach(() => app.close());

  it('saves the loaded record once on opening, then every check, productivity and state change', async () => {
    const id = ids[WORK.keyword];
    await app.goto(`/keywords/${id}`);
    await app.page.waitForSelector(`[data-testid="name-chip"]:has-text("${WORK.keyword}")`);
    await waitFor(() => saves(app) === 1, 'the save on opening');
    await waitFor(async () => (await app.page.$$('circle[data-point="seconds"]')).length === WEEK_DAYS, 'the chart');
    await waitFor(async () => (await app.page.$$('[data-testid="activity-table"] tbody tr')).length === WEEK_DAYS, 'the activity');
    await app.page.evaluate(() => document.fonts.ready);
    await app.page.screenshot({ path: screenshotPath('pages-keyword-light.png') });
    await app.page.$eval('main > div', (e) => e.scrollTo(0, e.scrollHeight));
    await app.page.screenshot({ path: screenshotPath('pages-keyword-lower-light.png') });
    await app.page.$eval('main > div', (e) => e.scrollTo(0, 0));

    await app.page.click('#check-in-browser-url');
    await app.page.click('#check-in-executable-name');
    await app.page.click('#check-in-title');
    await waitFor(async () => {
      const k = await stored(app, id);
      return k.checkInUrl && k.checkInExecutableName && !k.checkInTitle;
    }, 'the three checks stored');

    await app.page.click('[role="group"] button:has-text("Neutral")');
    await waitFor(async () => (await stored(app, id)).isProductive === null, 'neutral stored');
    // A click on the chosen item keeps it: it never turns the keyword unproductive.
    const before = saves(app);
    await app.page.click('[role="group"] button:has-text("Neutral")');
    await app.settled();
    assert.equal(saves(app), before);
    assert.equal((await stored(app, id)).isProductive, null);
    assert.equal(
      await app.page.getAttribute('[role="group"] button:has-text("Neutral")', 'data-state'),
      'on',
    );
    await app.page.click('[role="group"] button:has-text("Unproductive")');
    await waitFor(async () => (await stored(app, id)).isProductive === false, 'unproductive stored');

    await app.page.click('[data-testid="enabled-button"]');
    await app.page.waitForSelector('[data-testid="state-badge"]:has-text("Disabled")');
    await waitFor(async () => (await stored(app, id)).isDisabled === true, 'disabled stored');
    assert.equal(
      await app.page.$eval('[data-testid="name-chip"]', (e) => getComputedStyle(e).opacity),
      '0.5',
    );
  });
});

describe('keyword page: renaming', () => {
  let app;
  let ids;
  // The texts of the saves, in the order the native side got them.
  let sentNames;
  beforeEach(async () => {
    sentNames = [];
    app = await startApp({
      store: answered,
      answers: {
        update_keywords: async (args) => {
          sentNames.push(args.keywords[0].keyword);
          const answer = await app.host.command('update_keywords', args);
          if ('err' in answer) throw refusal(answer.err, answer.kind);
          return answer.ok;
        },
      },
    });
    ids = await seedAll(app.host);
    // The page's timers wait for the test, so a pause after typing lasts
    // exactly as long as the test says.
    await app.page.clock.install();
  });
  afterEach(() => app.close());

  // Opens the keyword's page and its name field; gives the field.
  async function startRenaming(id) {
    await app.goto(`/keywords/${id}`);
    await waitFor(() => sentNames.length === 1, 'the save on opening');
    await app.page.click('button[aria-label="Rename"]');
    return app.page.locator('input[aria-label="Keyword text"]');
  }

  it('saves the typed text after a pause or on leaving the field, never its prefixes', async () => {
    const id = ids[WORK.keyword];
    const field = await startRenaming(id);
    await field.fill('');
    await field.pressSequentially('zqxwritten', { delay: 0 });
    assert.deepEqual(sentNames, [WORK.keyword]);
    await app.page.clock.runFor(1000);
    await waitFor(async () => (await stored(app, id)).keyword === 'zqxwritten', 'the typed text stored');
    assert.deepEqual(sentNames, [WORK.keyword, 'zqxwritten']);

    // Leaving the field saves at once.
    await field.pressSequentially('2', { delay: 0 });
    await app.page.keyboard.press('Tab');
    await waitFor(async () => (await stored(app, id)).keyword === 'zqxwritten2', 'the text saved on leaving');
    assert.deepEqual(sentNames, [WORK.keyword, 'zqxwritten', 'zqxwritten2']);
  });

  it('says why a save is refused and keeps the other edits working', async () => {
    const id = ids[WORK.keyword];
    const field = await startRenaming(id);
    await field.fill(FUN.keyword);
    await app.page.clock.runFor(1000);
    await app.page.waitForSelector('[data-testid="name-error"]:has-text("Already exists")');
    assert.equal((await stored(app, id)).keyword, WORK.keyword);

    // A switch turned after the refusal is stored with the stored name.
    await app.page.click('#check-in-browser-url');
    await waitFor(async () => (await stored(app, id)).checkInUrl === true, 'the check stored');
    assert.equal(await app.page.$('[data-sonner-toast]'), null);

    // Typing clears the reason; an empty text is never sent.
    await field.fill('');
    await app.page.waitForSelector('[data-testid="name-error"]', { state: 'detached' });
    const before = sentNames.length;
    await app.page.clock.runFor(1000);
    await app.page.click('button[aria-label="Save name"]');
    assert.equal(sentNames.length, before);
    assert.notEqual(await app.page.$('input[aria-label="Keyword text"]'), null);

    await field.fill('zqxfinal');
    await app.page.click('button[aria-label="Save name"]');
    await app.page.waitForSelector('[data-testid="name-chip"]:has-text("zqxfinal")');
    assert.equal((await stored(app, id)).keyword, 'zqxfinal');
    assert.equal(sentNames.filter((n) => n === 'zqxfinal').length, 1);
  });
});
