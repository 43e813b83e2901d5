// Calendar ranges as the pages chart them: one pair of local bounds per day.
import { dayBounds } from './helpers.js';

// A calendar date (year, month from 1, day) as a local Date at midnight.
function localDate({ year, month, day }) {
  return new Date(year, month - 1, day);
}

// The instants that bound a range of calendar dates: the first day's
// 00:00:00 and the last day's 23:59:59, local time.
export function rangeBounds(start, end) {
  return { from: dayBounds(localDate(start)).from, to: dayBounds(localDate(end)).to };
}

// One { from, to } pair per day from `start` to `end`, both included,
// newest day first. An end before the start gives no day. Days are stepped
// on the calendar, not by 24 hours, so a day with a clock change is still
// one day.
export function dayRanges(start, end) {
  const first = localDate(start);
  const ranges = [];
  for (let d = localDate(end); d >= first; d = new Date(d.getFullYear(), d.getMonth(), d.getDate() - 1)) {
    ranges.push(dayBounds(d));
  }
  return ranges;
}
