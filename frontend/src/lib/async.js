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
