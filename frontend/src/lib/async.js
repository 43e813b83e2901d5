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
// items at once and `step` more each frame until all `total` are shown.
// Making, laying out and painting hundreds of rows in one task holds the
// window for as long; a slice a frame keeps it answering while the rows out
// of view are added. `shown` is how many are on screen already: a list that
// is refreshed keeps them, so rows already drawn are not taken away and
// drawn again. Answers a function that stops the steps not yet taken.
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

// Gathers the answers of the calls a page makes together and applies them
// in one go, as soon as the last of them has come: the views change in one
// frame, and the page does not wait for anything it did not ask for.
// `join(request, apply)` adds a call (a promise) to the round started in the
// same task (an event and the effects it sets off), or starts a round; each
// `apply` runs with its call's answer once every call of the round has
// answered, in the order joined (a failed call's `apply` is left out and its
// error goes to the console). A call made in a later task starts a round of
// its own, so a slow answer holds back only the calls made with it.
// Resolves once the round is applied. `settled()` resolves once the last
// round started has been applied.
export function answerRounds() {
  let open = null;
  let last = Promise.resolve();
  const start = () => {
    const round = { calls: [], waiting: 0 };
    round.applied = new Promise((resolve) => (round.resolve = resolve));
    last = round.applied;
    setTimeout(() => {
      if (open === round) open = null;
    }, 0);
    return round;
  };
  const finish = (round) => {
    if (open === round) open = null;
    for (const call of round.calls) {
      if (!call.ok) continue;
      try {
        call.apply(call.value);
      } catch (error) {
        console.error(error);
      }
    }
    round.resolve();
  };
  return {
    join(request, apply) {
      const round = (open ??= start());
      const call = { apply, ok: false, value: undefined };
      round.calls.push(call);
      round.waiting += 1;
      Promise.resolve(request)
        .then(
          (value) => {
            call.ok = true;
            call.value = value;
          },
          (error) => console.error(error),
        )
        .then(() => {
          round.waiting -= 1;
          if (round.waiting === 0) finish(round);
        });
      return round.applied;
    },
    settled: () => last,
  };
}

// The rounds every view of a page shares.
export const together = answerRounds();

// Runs `task` (a function answering a promise) so that at most one run is in
// flight, and a run starts no sooner than `gap` milliseconds after the one
// before it started: a call while one runs, or within the gap, asks for one
// more run, at the end of the gap or of the run in flight, whichever is
// later, however many calls come meanwhile. A call after a quiet spell runs
// at once. Resolves once the run that covers this call is done.
export function oneAtATime(task, gap = 0, now = () => performance.now()) {
  let running = null;
  let again = null;
  let started = -Infinity;
  const run = () => {
    started = now();
    running = Promise.resolve()
      .then(task)
      .catch((error) => console.error(error))
      .then(() => {
        running = null;
        if (again) startLater();
      });
    return running;
  };
  // Starts the run asked for once the gap since the last start is over.
  const startLater = () => {
    const next = again;
    const go = () => {
      again = null;
      next.resolve(run());
    };
    const wait = started + gap - now();
    if (wait > 0) setTimeout(go, wait);
    else go();
  };
  const ask = () => {
    if (!again) {
      let resolve;
      const promise = new Promise((r) => (resolve = r));
      again = { promise, resolve };
    }
    return again.promise;
  };
  return () => {
    if (running || again) return ask();
    if (now() - started >= gap) return run();
    const promise = ask();
    startLater();
    return promise;
  };
}
