// Runs the built front end in Debian's Chromium against the real command
// layer: the page's window.__TAMOLU__ forwards program commands to the test
// host and plugin commands to FakePlugins.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { TestHost } from './host.js';
import { FakePlugins } from './plugins.js';
import { startServer } from './server.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const frontendDir = path.resolve(here, '../..');
const repoDir = path.resolve(frontendDir, '..');

export const paths = {
  chromium: process.env.TAMOLU_CHROMIUM ?? '/usr/bin/chromium',
  build: process.env.TAMOLU_FRONTEND_BUILD ?? path.join(frontendDir, 'build'),
  host: process.env.TAMOLU_TEST_HOST ?? path.join(repoDir, 'build', 'tamolu-test-host'),
  screenshots: process.env.TAMOLU_SCREENSHOTS ?? path.join(repoDir, 'build', 'screenshots'),
  // The same pages built with a donation address (cmake/frontend.cmake).
  donationBuild: process.env.TAMOLU_FRONTEND_DONATION_BUILD ?? path.join(repoDir, 'build', 'frontend-donation'),
};

// The donation address the program's own build was made with ('' for none).
export const buildDonationUrl = process.env.TAMOLU_BUILD_DONATION_URL ?? '';

// Why the browser tests cannot run here, or null when they can.
export function missingPrerequisite() {
  if (!fs.existsSync(path.join(paths.build, 'index.html')))
    return `the front end is not built (${paths.build}/index.html missing): run "npm run build" in frontend/`;
  if (!fs.existsSync(paths.host))
    return `the test host ${paths.host} is missing: build it with "cmake --build build --target tamolu-test-host"`;
  if (!fs.existsSync(paths.chromium)) return `Chromium is missing at ${paths.chromium} (Debian package chromium)`;
  return null;
}

// The page's side of the bridge. Answers come back as { ok } or { err, kind }
// so that a refusal rejects with the error text itself, as in the program: a
// string, or a String object with its `kind` where the error has one.
// The calls the page has sent and had answered since it loaded, by command,
// are kept in window.__tamoluCalls for the tests to wait on: an answer is
// counted before the page's own code sees it, so once the count is reached
// the page has also done what the answer asks of it.
function bridgeScript() {
  const listeners = new Map();
  let next = 1;
  const calls = { sent: {}, answered: {}, total: 0, inFlight: 0 };
  window.__tamoluCalls = calls;
  const count = (table, cmd) => (table[cmd] = (table[cmd] ?? 0) + 1);
  window.__TAMOLU__ = {
    invoke(cmd, args) {
      count(calls.sent, cmd);
      calls.total += 1;
      calls.inFlight += 1;
      const answered = () => {
        calls.inFlight -= 1;
        count(calls.answered, cmd);
      };
      return window.__tamoluHost(cmd, args ?? {}).then(
        (answer) => {
          answered();
          if ('err' in answer)
            throw typeof answer.kind === 'string' ? Object.assign(new String(answer.err), { kind: answer.kind }) : answer.err;
          return answer.ok;
        },
        (error) => {
          answered();
          throw error;
        },
      );
    },
    listen(event, handler) {
      const id = next++;
      listeners.set(id, { event, handler });
      return Promise.resolve(() => listeners.delete(id));
    },
  };
  window.__tamoluEmit = (event, payload) => {
    for (const l of [...listeners.values()]) if (l.event === event) l.handler({ event, payload });
  };
  // Chromium decides the web permission itself; leave it undecided so the
  // notification plugin is asked, as in the program's web view.
  if (window.Notification) {
    Object.defineProperty(window.Notification, 'permission', { get: () => 'default', configurable: true });
  }
}

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// One browser per test file; every run gets a fresh context of its own.
// Playwright starts the browser over a fresh temporary profile
// (--user-data-dir) and removes it when the browser closes.
let browser = null;

async function sharedBrowser() {
  browser ??= await chromium.launch({ executablePath: paths.chromium, headless: true, args: CHROMIUM_ARGS });
  return browser;
}

// For each test file's after hook.
export async function closeBrowser() {
  const b = browser;
  browser = null;
  if (b) await b.close();
}

// Starts one run of the front end: a fresh data folder, the test host over
// it, a server for the build and a browser context.
//   options.store: values for ".settings" before the start
//   options.colorScheme: "light" or "dark"
//   options.answers: program commands answered by the test instead of the
//     host, as { name: (args) => value } (a thrown text is a refusal; one
//     thrown as refusal(text, kind) has that kind)
//   options.build: another front-end build folder to serve (paths.donationBuild)
//   the rest goes to FakePlugins (update, visible, ...)
export async function startApp({ store, colorScheme = 'light', viewport, answers = {}, build, ...pluginOptions } = {}) {
  const problem = missingPrerequisite();
  if (problem) throw new Error(`browser tests cannot run: ${problem}`);

  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tamolu-data-'));
  const plugins = new FakePlugins(dataDir, pluginOptions);
  if (store) plugins.seedStore('.settings', store);

  const opened = [];
  const commands = [];
  const consoleErrors = [];
  let context = null;
  const emit = async (event, payload) => {
    if (!context) return;
    await Promise.all(
      context.pages().map((p) =>
        p.evaluate(([e, v]) => window.__tamoluEmit?.(e, v), [event, payload]).catch(() => {}),
      ),
    );
  };
  const host = new TestHost(paths.host, dataDir, (event, payload) => {
    if (event === 'openUrl') opened.push(payload);
    else if (event === 'showMainWindow') plugins.visible = true;
    else emit(event, payload);
  });
  if (build && !fs.existsSync(path.join(build, 'index.html')))
    throw new Error(`the front-end build ${build} is missing: build the project (cmake --build build)`);
  const server = await startServer(build ?? paths.build);

  context = await (await sharedBrowser()).newContext({
    colorScheme,
    viewport: viewport ?? { width: 1200, height: 800 },
  });
  await context.exposeBinding('__tamoluHost', async (_source, cmd, args) => {
    if (typeof cmd === 'string' && cmd.startsWith('plugin:')) {
      try {
        return { ok: plugins.handle(cmd, args) };
      } catch (error) {
        return { err: typeof error === 'string' ? error : String(error?.message ?? error) };
      }
    }
    commands.push(cmd);
    if (Object.hasOwn(answers, cmd)) {
      try {
        return { ok: await answers[cmd](args) };
      } catch (error) {
        return typeof error?.kind === 'string' ? { err: String(error), kind: error.kind } : { err: String(error) };
      }
    }
    const answer = await host.command(cmd, args);
    if (!('err' in answer)) return { ok: answer.ok };
    return typeof answer.kind === 'string' ? { err: answer.err, kind: answer.kind } : { err: answer.err };
  });
  await context.addInitScript(bridgeScript);
  const page = await context.newPage();
  page.on('console', (m) => m.type() === 'error' && consoleErrors.push(m.text()));
  page.on('pageerror', (e) => consoleErrors.push(String(e)));

  return {
    page,
    context,
    plugins,
    host,
    opened,
    commands,
    consoleErrors,
    dataDir,
    url: (p = '/') => `${server.origin}${p}`,
    emit,
    async goto(p = '/') {
      await page.goto(`${server.origin}${p}`);
    },
    // How many calls of `cmd` the page has had answered since it loaded.
    answers: (cmd) => page.evaluate((c) => window.__tamoluCalls.answered[c] ?? 0, cmd),
    // Waits until the page has had `count` answers to `cmd` since it loaded.
    async waitForAnswers(cmd, count = 1) {
      await page.waitForFunction(([c, n]) => (window.__tamoluCalls.answered[c] ?? 0) >= n, [cmd, count]);
    },
    // Waits until the page has done all that the last input or answer
    // started: a frame drawn with no call in flight, none sent and nothing
    // changed in the page since the frame before. Answers that come together
    // are applied a frame apart, in the task after each frame, so the check
    // is made in a task after the frame too. Timers the page sets are not
    // waited for; where one matters, a test drives the page's clock. Not with
    // a paused clock.
    async settled() {
      await page.evaluate(async () => {
        const calls = window.__tamoluCalls;
        let changes = 0;
        const observer = new MutationObserver((records) => (changes += records.length));
        observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
        const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        try {
          for (;;) {
            const total = calls.total;
            const changed = changes;
            await frame();
            if (calls.inFlight === 0 && calls.total === total && changes === changed) return;
          }
        } finally {
          observer.disconnect();
        }
      });
    },
    // Waits until the page looks as it will stay: settled, its fonts loaded
    // and every animation or transition that ends has ended. For screenshots.
    async still() {
      await this.settled();
      await page.evaluate(() => document.fonts.ready.then(() => {}));
      await page.waitForFunction(() =>
        document
          .getAnimations()
          .every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().iterations === Infinity),
      );
    },
    async close() {
      await context.close();
      await server.close();
      await host.close();
      fs.rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

// A refusal of a kind, for options.answers: throw refusal(text, kind).
export const refusal = (text, kind) => Object.assign(new String(text), { kind });

// Polls `probe` until it gives a truthy value; fails with `what` after the
// timeout. For state on the Node side (plugin records, files).
export async function waitFor(probe, what, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export function screenshotPath(name) {
  fs.mkdirSync(paths.screenshots, { recursive: true });
  return path.join(paths.screenshots, name);
}
