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
