// Presentation helpers shared by every page.
import { cubicOut } from 'svelte/easing';
import { clsx } from 'clsx';
import { twMerge } from 'tailwind-merge';

export function formatDuration(totalSeconds) {
  const s = Math.max(0, Math.floor(Number(totalSeconds) || 0));
  const hours = Math.floor(s / 3600);
  const minutes = Math.floor((s % 3600) / 60);
  const seconds = s % 60;
  const parts = [];
  if (hours > 0) parts.push(`${hours}h`);
  if (minutes > 0) parts.push(`${minutes}m`);
  if (hours === 0 && minutes === 0 && (seconds > 0 || parts.length === 0)) parts.push(`${seconds}s`);
  return parts.join(' ') || '0s';
}

export function percentOfRange(value, low, high) {
  if (!(low < high)) return 100;
  if (value < low) return 0;
  if (value > high) return 100;
  return Math.ceil(((value - low) / (high - low)) * 100);
}

// How much of a bar is filled for the share `value` of `max`: whole
// thousandths from 0 to 1000 (0 for no share or a max of 0 or less).
export function barFill(value, max) {
  const share = Number(value) / Number(max);
  if (!(share > 0) || !(max > 0)) return 0;
  return Math.min(1000, Math.round(share * 1000));
}

// A literal, case-insensitive substring test: "c++" or "(" are searched as
// typed instead of being read as a pattern.
export function matchesSearch(text, search) {
  return String(text ?? '').toLowerCase().includes(String(search ?? '').toLowerCase());
}

const longDate = new Intl.DateTimeFormat('en-US', { month: 'long', day: 'numeric', year: 'numeric' });
export function longDateFormat(date) {
  return longDate.format(date);
}

export function hostOf(address) {
  const text = String(address ?? '');
  const rest = text.replace(/^https?:\/\//, '').replace(/^www\./, '');
  const host = rest.split('/')[0];
  return host === '' ? text : host;
}

export function mergeClassNames(...inputs) {
  return twMerge(clsx(inputs));
}

export function popInTransition(node, params) {
  const { y, x, start, duration } = params
    ? { y: 5, x: 0, start: 0.95, duration: 200, ...params }
    : { y: -8, x: 0, start: 0.95, duration: 150 };
  const style = getComputedStyle(node);
  const transform = style.transform === 'none' ? '' : style.transform;
  const scaleConversion = (valueA, scaleA, scaleB) => {
    const [minA, maxA] = scaleA;
    const [minB, maxB] = scaleB;
    const percentage = (valueA - minA) / (maxA - minA);
    return percentage * (maxB - minB) + minB;
  };
  return {
    duration,
    delay: 0,
    easing: cubicOut,
    css: (t) => {
      const ty = scaleConversion(t, [0, 1], [y, 0]);
      const tx = scaleConversion(t, [0, 1], [x, 0]);
      const scale = scaleConversion(t, [0, 1], [start, 1]);
      return `transform: ${transform} translate3d(${tx}px, ${ty}px, 0) scale(${scale}); opacity: ${t}`;
    },
  };
}

// A local day's bounds: 00:00:00.000 and 23:59:59.000 local time.
export function dayBounds(date) {
  const from = new Date(date.getFullYear(), date.getMonth(), date.getDate(), 0, 0, 0, 0);
  const to = new Date(date.getFullYear(), date.getMonth(), date.getDate(), 23, 59, 59, 0);
  return { from, to };
}

// Two answer records with the same fields and the same values (instants
// compared by their time).
function sameRecord(a, b) {
  if (a === b) return true;
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => {
    const x = a[key];
    const y = b[key];
    if (x instanceof Date && y instanceof Date) return x.getTime() === y.getTime();
    return x === y || (Number.isNaN(x) && Number.isNaN(y));
  });
}

// `next`, with every record that equals the one at the same place in
// `previous` replaced by that earlier object. Home asks for the same day
// after every stored span and most rows come back as they were: a list
// drawn from the result then redraws only the places whose record is new.
export function keepUnchanged(previous, next) {
  if (!Array.isArray(previous) || !Array.isArray(next)) return next;
  return next.map((record, index) => (index < previous.length && sameRecord(previous[index], record) ? previous[index] : record));
}
