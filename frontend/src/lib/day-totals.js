// The per-day series of the details pages: one report call per day.
import { mapLimited } from './async.js';

// Calls in flight at once: the native side answers them one at a time
// behind its connection lock, so a year's range is not sent in one burst.
export const DAY_CALLS_IN_FLIGHT = 4;

// Asks `fetchDay(from, to)` for every pair of `ranges` (newest day first, as
// dayRanges gives them), oldest day first, at most `inFlight` at once, and
// resolves with the chart's points, oldest first: { x: the day's start, y:
// the answer (null when the day has no total) }. Rejects when any call fails.
export async function loadDayTotals(ranges, fetchDay, inFlight = DAY_CALLS_IN_FLIGHT) {
  const oldestFirst = [...ranges].reverse();
  const answers = await mapLimited(oldestFirst, inFlight, ({ from, to }) => fetchDay(from, to));
  return oldestFirst.map(({ from }, i) => ({ x: from, y: answers[i] ?? null }));
}

// The sum of the points' seconds, a null counting as 0.
export function totalOf(points) {
  return points.reduce((sum, p) => sum + (typeof p.y === 'number' ? p.y : 0), 0);
}
