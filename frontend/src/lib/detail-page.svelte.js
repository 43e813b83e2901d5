// What the category and keyword pages share: following the address's id,
// the per-day totals of the chosen range and the paged activity table.
import { untrack } from 'svelte';
import { getLocalTimeZone, today } from '@internationalized/date';
import { latestOnly } from './async.js';
import { dayRanges } from './day-ranges.js';
import { loadDayTotals, totalOf } from './day-totals.js';

// Rows per page of a details page's activity table.
export const ACTIVITY_LIMIT = 17;

// Calls `load(id, isCurrent)` for the address's id, and again whenever the
// router reuses the page for another id (/keywords/11 -> /keywords/12, back
// and forward): state loaded once at mount would show the first item under
// the second address. `isCurrent()` turns false once a newer id is loading,
// so answers for the earlier one are dropped.
export function followRouteId(readId, load) {
  const latest = latestOnly();
  $effect(() => {
    const id = readId();
    const token = latest.next();
    untrack(() => load(id, () => latest.isCurrent(token)));
  });
}

// Day calls a details page has in flight at once: its first range, a week
// and a day, goes out in one round instead of waiting behind itself.
export const DETAIL_DAY_CALLS_IN_FLIGHT = 8;

// The chosen range of days (`range.start`, `range.end`: calendar dates, at
// first the week up to today), the chart's points and the range's total for
// the loaded item: asked when the item arrives and again whenever the range
// changes; only the latest set of answers is shown. `fetchDay(id, from, to)`
// answers one day's seconds. `load()` asks at once for the item just set,
// ahead of the page's other calls: the day calls are quick, the activity
// page is not, and the native side answers them in turn, so asked afterwards
// (as the change would ask them, once the page has drawn) they wait for the
// activity page.
export function dayTotals(readId, fetchDay) {
  const range = $state({ start: today(getLocalTimeZone()).subtract({ days: 7 }), end: today(getLocalTimeZone()) });
  const ranges = $derived(dayRanges(range.start, range.end));
  const readRanges = () => ranges;
  const view = $state({ points: [], seconds: 0 });
  const latest = latestOnly();
  let asked = null;
  function ask(id, days) {
    if (asked && asked.id === id && asked.days === days) return;
    asked = { id, days };
    const token = latest.next();
    view.seconds = 0;
    if (id === undefined) {
      view.points = [];
      return;
    }
    loadDayTotals(days, (from, to) => fetchDay(id, from, to), DETAIL_DAY_CALLS_IN_FLIGHT)
      .then((points) => {
        if (!latest.isCurrent(token)) return;
        view.points = points;
        view.seconds = totalOf(points);
      })
      .catch((error) => console.error(error));
  }
  $effect(() => {
    const id = readId();
    const days = readRanges();
    untrack(() => ask(id, days));
  });
  return {
    range,
    get points() {
      return view.points;
    },
    get seconds() {
      return view.seconds;
    },
    load: () => ask(readId(), readRanges()),
  };
}

// One page of the item's activity. `fetchPage(id, page, limit)` answers a
// TriggerPage ([pageCount, rows]); the table shows the answer to the latest
// request, and a change of `view.currentPage` asks again through `onpage`.
export function activityPage(fetchPage, onpage) {
  const view = $state({ currentPage: 1, pageCount: 1, triggers: [] });
  const latest = latestOnly();
  $effect(() => {
    view.currentPage;
    untrack(onpage);
  });
  return {
    view,
    load(id) {
      const token = latest.next();
      fetchPage(id, view.currentPage, ACTIVITY_LIMIT)
        .then(([count, rows]) => {
          if (!latest.isCurrent(token)) return;
          view.pageCount = count;
          view.triggers = rows;
        })
        .catch((error) => console.error(error));
    },
    // A new item starts on an empty first page; answers still on their way
    // for the earlier one are dropped.
    reset() {
      latest.next();
      view.currentPage = 1;
      view.pageCount = 1;
      view.triggers = [];
    },
  };
}
