import { describe, expect, test, vi } from 'vitest';
import { answerRounds, latestOnly, mapLimited, oneAtATime, revealInSteps, serialQueue } from '../../src/lib/async.js';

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

describe('answerRounds', () => {
  const settle = async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  };

  test('applies the answers of calls made together at once when the last one comes, in the order joined', async () => {
    const rounds = answerRounds();
    const calls = ['a', 'b', 'c'].map(() => deferred());
    const applied = [];
    const done = calls.map((call, i) => rounds.join(call.promise, (answer) => applied.push(answer)));
    calls[2].resolve('c');
    calls[0].resolve('a');
    await settle();
    expect(applied).toEqual([]);
    // A failed call leaves its view as it was; the others still apply.
    const logged = console.error;
    console.error = () => {};
    calls[1].reject(new Error('no answer'));
    await Promise.all(done);
    console.error = logged;
    expect(applied).toEqual(['a', 'c']);
    await rounds.settled();
  });

  test('starts a new round for a call made after the last one was applied, and applies it without waiting', async () => {
    const rounds = answerRounds();
    const applied = [];
    await rounds.join(Promise.resolve(1), (answer) => applied.push(answer));
    const later = deferred();
    const round = rounds.join(later.promise, (answer) => applied.push(answer));
    expect(applied).toEqual([1]);
    later.resolve(2);
    await round;
    expect(applied).toEqual([1, 2]);
    await rounds.settled();
  });

  test('applies a call made in a later task without waiting for a slow one of an earlier round', async () => {
    const rounds = answerRounds();
    const applied = [];
    const slow = deferred();
    const first = rounds.join(slow.promise, (answer) => applied.push(answer));
    await tick();
    await rounds.join(Promise.resolve('later'), (answer) => applied.push(answer));
    expect(applied).toEqual(['later']);
    slow.resolve('slow');
    await first;
    expect(applied).toEqual(['later', 'slow']);
  });

  test('goes on after an apply that throws', async () => {
    const rounds = answerRounds();
    const applied = [];
    const logged = console.error;
    console.error = () => {};
    const round = [
      rounds.join(Promise.resolve(1), () => {
        throw new Error('broken view');
      }),
      rounds.join(Promise.resolve(2), (answer) => applied.push(answer)),
    ];
    await Promise.all(round);
    console.error = logged;
    expect(applied).toEqual([2]);
  });
});

describe('oneAtATime', () => {
  test('runs at most one task at a time, and one more after it for all the calls that came meanwhile', async () => {
    const runs = [];
    let inFlight = 0;
    let most = 0;
    const reload = oneAtATime(async () => {
      const run = deferred();
      runs.push(run);
      inFlight += 1;
      most = Math.max(most, inFlight);
      await run.promise;
      inFlight -= 1;
    });
    const first = reload();
    const burst = [reload(), reload(), reload()];
    await tick();
    expect(runs.length).toBe(1);
    runs[0].resolve();
    await first;
    await tick();
    expect(runs.length).toBe(2);
    runs[1].resolve();
    await Promise.all(burst);
    expect(runs.length).toBe(2);
    expect(most).toBe(1);
    // Idle again: the next call runs at once.
    const next = reload();
    await tick();
    expect(runs.length).toBe(3);
    runs[2].resolve();
    await next;
  });

  test('goes on after a task that fails', async () => {
    let runs = 0;
    const logged = console.error;
    console.error = () => {};
    const task = oneAtATime(async () => {
      runs += 1;
      if (runs === 1) throw new Error('failed');
    });
    await Promise.all([task(), task()]);
    console.error = logged;
    expect(runs).toBe(2);
  });

  test('starts a run no sooner than the gap after the last start, one for all the calls within it', async () => {
    vi.useFakeTimers();
    try {
      let clock = 0;
      const starts = [];
      const reload = oneAtATime(async () => starts.push(clock), 3000, () => clock);
      const at = async (ms) => {
        await vi.advanceTimersByTimeAsync(ms - clock);
        clock = ms;
      };
      // After a quiet spell the first call runs at once.
      await reload();
      expect(starts).toEqual([0]);
      // Calls every second (a clock in a window's title): one more run, at
      // the end of the gap, for all of them.
      const within = [];
      for (const ms of [1000, 2000]) {
        await at(ms);
        within.push(reload());
      }
      await at(2999);
      expect(starts).toEqual([0]);
      clock = 3000;
      await vi.advanceTimersByTimeAsync(1);
      await Promise.all(within);
      expect(starts).toEqual([0, 3000]);
      // A call long after the last start runs at once again.
      await at(10000);
      await reload();
      expect(starts).toEqual([0, 3000, 10000]);
    } finally {
      vi.useRealTimers();
    }
  });
});
