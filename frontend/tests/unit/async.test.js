import { describe, expect, test } from 'vitest';
import { frameTurns, latestOnly, mapLimited, revealInSteps, serialQueue } from '../../src/lib/async.js';

// A promise with its settle functions, to control the order of answers.
function deferred() {
  let resolve, reject;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const tick = () => new Promise((r) => setTimeout(r, 0));

describe('mapLimited', () => {
  test('keeps at most `limit` calls in flight and answers in the items order', async () => {
    const waiting = [];
    let inFlight = 0;
    let most = 0;
    const run = mapLimited([1, 2, 3, 4, 5, 6, 7, 8, 9, 10], 4, (item) => {
      inFlight += 1;
      most = Math.max(most, inFlight);
      const d = deferred();
      waiting.push({ item, d });
      return d.promise.finally(() => (inFlight -= 1));
    });
    await tick();
    expect(waiting.map((w) => w.item)).toEqual([1, 2, 3, 4]);
    // Answer out of order: the results still follow the items.
    while (waiting.length) {
      const w = waiting.pop();
      w.d.resolve(w.item * 10);
      await tick();
    }
    expect(await run).toEqual([10, 20, 30, 40, 50, 60, 70, 80, 90, 100]);
    expect(most).toBe(4);
  });

  test('an empty list resolves at once with no call', async () => {
    let calls = 0;
    expect(await mapLimited([], 4, () => calls++)).toEqual([]);
    expect(calls).toBe(0);
  });

  test('a failure rejects the run and starts no further call', async () => {
    const started = [];
    const run = mapLimited([1, 2, 3, 4, 5, 6], 2, async (item) => {
      started.push(item);
      if (item === 2) throw 'no such category';
      await tick();
      return item;
    });
    await expect(run).rejects.toBe('no such category');
    await tick();
    await tick();
    expect(started.length).toBeLessThan(6);
  });
});

describe('serialQueue', () => {
  test('runs each task only after the one before has settled, a failure included', async () => {
    const enqueue = serialQueue();
    const order = [];
    const first = deferred();
    const second = deferred();
    const a = enqueue(() => (order.push('a'), first.promise));
    const b = enqueue(() => (order.push('b'), second.promise));
    const c = enqueue(async () => (order.push('c'), 'c done'));
    await tick();
    expect(order).toEqual(['a']);
    first.reject('UNIQUE constraint failed');
    await expect(a).rejects.toBe('UNIQUE constraint failed');
    await tick();
    expect(order).toEqual(['a', 'b']);
    second.resolve('b done');
    expect(await b).toBe('b done');
    expect(await c).toBe('c done');
    expect(order).toEqual(['a', 'b', 'c']);
  });
});

describe('latestOnly', () => {
  test('only the newest token is current', () => {
    const latest = latestOnly();
    const first = latest.next();
    expect(latest.isCurrent(first)).toBe(true);
    const second = latest.next();
    expect(latest.isCurrent(first)).toBe(false);
    expect(latest.isCurrent(second)).toBe(true);
  });
});

describe('revealInSteps', () => {
  // A frame clock driven by hand: `run()` plays the frames asked for so far.
  function frames() {
    let queue = new Map();
    let id = 0;
    return {
      frame: (callback) => (queue.set(++id, callback), id),
      cancel: (handle) => queue.delete(handle),
      run() {
        const now = [...queue.values()];
        queue = new Map();
        now.forEach((callback) => callback());
        return now.length;
      },
    };
  }

  test.each([
    ['fewer items than a step', 3, 10, [[3]]],
    ['no items', 0, 10, [[0]]],
    ['an exact number of steps', 20, 10, [[10], [10, 20]]],
    ['a short last step', 25, 10, [[10], [10, 20], [10, 20, 25]]],
  ])('%s: the first step at once, one more each frame', (_, total, step, expected) => {
    const clock = frames();
    const shown = [];
    revealInSteps(total, step, (count) => shown.push(count), clock.frame, clock.cancel);
    const seen = [[...shown]];
    while (clock.run() > 0) seen.push([...shown]);
    expect(seen).toEqual(expected);
  });

  test.each([
    ['more already shown than a step', 45, 10, 32, [[32], [32, 42], [32, 42, 45]]],
    ['all of a shorter list already shown', 20, 10, 35, [[20]]],
    ['fewer shown than a step', 25, 10, 4, [[10], [10, 20], [10, 20, 25]]],
  ])('%s: the items on screen stay, the rest follow a step a frame', (_, total, step, already, expected) => {
    const clock = frames();
    const shown = [];
    revealInSteps(total, step, (count) => shown.push(count), clock.frame, clock.cancel, already);
    const seen = [[...shown]];
    while (clock.run() > 0) seen.push([...shown]);
    expect(seen).toEqual(expected);
  });

  test('stopping leaves the steps not yet taken', () => {
    const clock = frames();
    const shown = [];
    const stop = revealInSteps(30, 10, (count) => shown.push(count), clock.frame, clock.cancel);
    clock.run();
    stop();
    expect(clock.run()).toBe(0);
    expect(shown).toEqual([10, 20]);
  });
});

describe('frameTurns', () => {
  // Frames and timers driven by hand.
  function clock() {
    const frames = [];
    let timers = new Map();
    let id = 0;
    return {
      frame: (callback) => frames.push(callback),
      later: (callback, ms) => (timers.set(++id, { callback, ms }), id),
      stop: (handle) => timers.delete(handle),
      drawFrame() {
        frames.splice(0).forEach((callback) => callback());
        const now = [...timers.values()].filter((t) => t.ms === 0);
        timers = new Map([...timers].filter(([, t]) => t.ms !== 0));
        now.forEach((t) => t.callback());
      },
      fallback() {
        const now = [...timers.values()];
        timers = new Map();
        now.forEach((t) => t.callback());
      },
      waiting: () => timers.size,
    };
  }
  const settle = async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  };

  test('applies answers that come together one a frame, in the order they came', async () => {
    const c = clock();
    const turn = frameTurns({ ...c, hidden: () => false });
    const applied = [];
    const done = ['a', 'b', 'c'].map((name) => turn(() => applied.push(name)));
    await settle();
    expect(applied).toEqual(['a']);
    c.drawFrame();
    await settle();
    expect(applied).toEqual(['a', 'b']);
    c.drawFrame();
    await settle();
    expect(applied).toEqual(['a', 'b', 'c']);
    await Promise.all(done);
    // Once the last frame is drawn, nothing waits: the next answer applies at once.
    c.drawFrame();
    await settle();
    expect(c.waiting()).toBe(0);
    turn(() => applied.push('d'));
    await settle();
    expect(applied).toEqual(['a', 'b', 'c', 'd']);
  });

  test.each([
    ['a hidden page', true, false],
    ['a page that stops drawing', false, true],
  ])('goes on without a frame for %s, and after a failed apply', async (_, hidden, fallback) => {
    const c = clock();
    const turn = frameTurns({ ...c, hidden: () => hidden });
    const applied = [];
    const failed = turn(() => {
      throw new Error('broken view');
    });
    const next = turn(() => applied.push('next'));
    await expect(failed).rejects.toThrow('broken view');
    await settle();
    if (fallback) {
      expect(applied).toEqual([]);
      c.fallback();
    }
    await next;
    expect(applied).toEqual(['next']);
  });
});
