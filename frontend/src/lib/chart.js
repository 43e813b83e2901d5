// Colours and axis labels of the line charts.

const KIND_COLOURS = {
  productive: 'var(--vis-color0)',
  focus: 'var(--vis-color1)',
  unproductive: 'var(--vis-color2)',
  neutral: 'var(--vis-color3)',
};

// The theme's chart colour of a kind of time, or undefined for anything
// else.
export function productivityColor(kind) {
  return Object.hasOwn(KIND_COLOURS, kind) ? KIND_COLOURS[kind] : undefined;
}

// The kind of a keyword's productivity flag: true, false or null (neutral).
export function productivityKind(isProductive) {
  if (isProductive === true) return 'productive';
  if (isProductive === false) return 'unproductive';
  return 'neutral';
}

const shortDate = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', year: 'numeric' });

// An axis value read as an instant: "Sep 4, 2024".
export function shortDateFormat(value) {
  return shortDate.format(new Date(value));
}

// Steps for a time axis, in seconds: round minutes and hours.
const DURATION_STEPS = [1, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400];

// Ticks from 0 for a seconds axis up to `max`: at most `count` steps of a
// round duration, the last tick at or above `max`. The labels
// (formatDuration) show seconds only below a minute, so a step of seconds
// is taken only while every tick stays within the first minute: 90 s would
// read "1m" like 60 s.
export function durationTicks(max, count = 4) {
  const top = Math.max(1, Number(max) || 0);
  const fits = (s) => top / s <= count && (s % 60 === 0 || Math.ceil(top / s) * s <= 60);
  const step = DURATION_STEPS.find(fits) ?? Math.ceil(top / count / 86400) * 86400;
  const ticks = [];
  for (let t = 0; t < top + step; t += step) ticks.push(t);
  return ticks;
}

// Ticks of a share axis: a share is out of 100, so the axis is too, also
// for a range without any tracked time.
export function percentTicks() {
  return [0, 25, 50, 75, 100];
}
