// Small tools for ordering calls to the native side.

// Runs `work(item, index)` for every item with at most `limit` calls in
// flight, and resolves with the results in the items' order. The first
// failure rejects the whole run; calls not yet started are then not made.
export function mapLimited(items, limit, work) {
  const results = new Array(items.length);
  let next = 0;
  let failed = false;
  const lane = async () => {
    while (!failed && next < items.length) {
      const index = next++;
      try {
        results[index] = await work(items[index], index);
      } catch (error) {
        failed = true;
        throw error;
      }
    }
  };
  const lanes = Array.from({ length: Math.max(1, Math.min(limit, items.length)) }, lane);
  return Promise.all(lanes).then(() => results);
}

// A queue that runs the tasks given to it one after the other, each once the
// one before has settled, so that writes reach the native side in the order
// they were made. Each call resolves or rejects with its own task's outcome;
// a failed task does not stop the ones after it.
export function serialQueue() {
  let tail = Promise.resolve();
  return (task) => {
    const run = tail.then(task);
    tail = run.catch(() => {});
    return run;
  };
}

// Tells whether an answer still belongs to the latest request: each call of
// `next()` starts a request and gives a token; `isCurrent(token)` is true
// only for the token of the latest one.
export function latestOnly() {
  let latest = 0;
  return {
    next: () => ++latest,
    isCurrent: (token) => token === latest,
  };
}

// Shows a long list a slice at a time: tells `show(count)` the first `step`
// items at once and `step` more each frame until all `total` are shown. A
// week's keywords run to hundreds of rows, and making, laying out and
// painting them in one go held the window for most of a tenth of a second;
// a slice a frame keeps it answering while the rows out of view are added.
// `shown` is how many are on screen already: a list that is refreshed keeps
// them, so rows already drawn are not taken away and drawn again.
// Answers a function that stops the steps not yet taken.
export function revealInSteps(total, step, show, frame = requestAnimationFrame, cancel = cancelAnimationFrame, shown = 0) {
  let count = Math.min(total, Math.max(step, shown));
  let pending = null;
  const next = () => {
    count = Math.min(total, count + step);
    show(count);
    pending = count < total ? frame(next) : null;
  };
  show(count);
  if (count < total) pending = frame(next);
  return () => {
    if (pending !== null) cancel(pending);
    pending = null;
  };
}

// Applies answers that come in together one a frame. `turn(apply)` runs
// `apply` at once (in a microtask) when no answer applied before it is still
// waiting for its frame, else once that frame is drawn. After each stored
// span Home's six views get their answers within a few milliseconds of each
// other; applied together, their scripts and the one frame that drew them
// all held the window for 50-85 ms, and a frame each keeps it near 45. A
// hidden page draws no frames, so there a turn ends at once, and a page that
// stops drawing without saying so ends it after `fallbackMs`. Resolves, or
// rejects, with `apply`'s outcome once it has run.
export function frameTurns({
  frame = (callback) => requestAnimationFrame(callback),
  later = (callback, ms) => setTimeout(callback, ms),
  stop = (handle) => clearTimeout(handle),
  hidden = () => document.hidden,
  fallbackMs = 1000,
} = {}) {
  let free = Promise.resolve();
  const drawn = () =>
    new Promise((resolve) => {
      if (hidden()) {
        resolve();
        return;
      }
      const fallback = later(resolve, fallbackMs);
      // A frame's callbacks run before it is drawn: the next answer waits
      // for the task after them.
      frame(() =>
        later(() => {
          stop(fallback);
          resolve();
        }, 0),
      );
    });
  return (apply) => {
    const applied = free.then(apply);
    free = applied.catch(() => {}).then(drawn);
    return applied;
  };
}

// The turns every view of a page shares.
export const inTurn = frameTurns();
