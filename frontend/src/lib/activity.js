// How an activity span (a TriggerRow) is named in the tables.

// The file name of an executable path. Windows paths use "\", the Linux
// sampler stores "/usr/bin/…" paths, so both separators end a directory.
export function fileNameOf(executableName) {
  if (executableName === null || executableName === undefined) return null;
  const pieces = String(executableName).split(/[\\/]/);
  return pieces[pieces.length - 1];
}

// The App cell of the day's table: the third piece of the url split at "/"
// (the host of "scheme://host/…", kept with its "www."), else the
// executable's file name, else the title, else "Idle".
export function appOf(trigger) {
  const piece = trigger.url ? trigger.url.split('/')[2] : undefined;
  if (piece) return piece;
  if (trigger.executableName) return fileNameOf(trigger.executableName);
  if (trigger.title) return trigger.title;
  return 'Idle';
}

export function titleOf(trigger) {
  return trigger.title ? trigger.title : 'Unknown';
}

// The url as the URL cell shows it: without its first "https://".
export function shownUrl(url) {
  return String(url).replace('https://', '');
}

// Formatters are made once: making one is far dearer than formatting with
// it, and a table formats every row's time. Both follow the web view's
// default locale, as toLocaleTimeString and toLocaleString do.
const timeFormat = new Intl.DateTimeFormat(undefined, { hour: 'numeric', minute: 'numeric', second: 'numeric' });
const dayAndTimeParts = { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit', second: '2-digit' };
const dayAndTimeFormat = new Intl.DateTimeFormat(undefined, dayAndTimeParts);
const dayAndTimeWithYearFormat = new Intl.DateTimeFormat(undefined, { year: 'numeric', ...dayAndTimeParts });

// A local time of day in the web view's default locale (3:45:12 PM in en-US).
export function timeOfDay(date) {
  return timeFormat.format(date);
}

// The day and the time of day, for tables that span several days
// ("Dec 16, 3:45:12 PM" in en-US); the year only when it is not this one.
export function dayAndTime(date, now = new Date()) {
  const format = date.getFullYear() === now.getFullYear() ? dayAndTimeFormat : dayAndTimeWithYearFormat;
  return format.format(date);
}

// The page buttons of the page control, with null where an ellipsis stands.
export function pageItems(page, pageCount) {
  const shown = new Set([1, pageCount]);
  if (pageCount < 7) {
    for (let p = 1; p <= pageCount; p++) shown.add(p);
  } else if (page < 4) {
    for (let p = 2; p <= 4; p++) shown.add(p);
  } else if (page > pageCount - 3) {
    for (let p = pageCount - 3; p <= pageCount - 1; p++) shown.add(p);
  } else {
    shown.add(page - 1);
    shown.add(page);
    shown.add(page + 1);
  }
  const numbers = [...shown].filter((p) => p >= 1 && p <= pageCount).sort((a, b) => a - b);
  const items = [];
  for (const p of numbers) {
    if (items.length > 0 && p - items[items.length - 1] > 1) items.push(null);
    items.push(p);
  }
  return items;
}

// The three productivity choices as a toggle group holds them, and back.
export function productivityToChoice(isProductive) {
  if (isProductive === true) return 'true';
  if (isProductive === false) return 'false';
  return 'null';
}

export function choiceToProductivity(choice) {
  if (choice === 'null') return null;
  return choice === 'true';
}
