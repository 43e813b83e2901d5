import { describe, expect, test } from 'vitest';
import { barFill, dayBounds, formatDuration, hostOf, keepUnchanged, matchesSearch, percentOfRange } from '../../src/lib/helpers.js';

describe('formatDuration', () => {
  test.each([
    [3725, '1h 2m'],
    [3600, '1h'],
    [3605, '1h'],
    [125, '2m'],
    [60, '1m'],
    [59, '59s'],
    [1, '1s'],
    [0, '0s'],
    [90061, '25h 1m'],
  ])('%i seconds read %s', (seconds, text) => expect(formatDuration(seconds)).toBe(text));
});

describe('percentOfRange', () => {
  test.each([
    [5, 10, 10, 100],
    [3, 0, 7, 43],
    [12, 0, 10, 100],
    [-1, 0, 10, 0],
    [5, 0, 10, 50],
    [0, 0, 0, 100],
  ])('%d in [%d, %d] is %d', (v, lo, hi, pct) => expect(percentOfRange(v, lo, hi)).toBe(pct));
});

describe('barFill', () => {
  test.each([
    [0, 100, 0],
    [50, 100, 500],
    [100, 100, 1000],
    [250, 100, 1000],
    [1, 3, 333],
    [2, 3, 667],
    [30, 100000, 0],
    [20000, 100000, 200],
    // The same row a span later: the total moved, the drawn bar did not.
    [20000, 100030, 200],
    [5, 0, 0],
    [5, -1, 0],
    [-5, 100, 0],
    [Number.NaN, 100, 0],
  ])('%d of %d fills %d thousandths', (value, max, fill) => expect(barFill(value, max)).toBe(fill));
});

describe('keepUnchanged', () => {
  const at = (ms) => new Date(ms);
  const a = { id: 1, seconds: 5, from: at(1000) };
  const b = { id: 2, seconds: 7, from: at(2000) };
  // Which of the new records are the earlier objects (true) or new ones.
  test.each([
    ['the same records', [a, b], [{ ...a, from: at(1000) }, { ...b }], [true, true]],
    ['a changed value', [a, b], [{ ...a, seconds: 6 }, { ...b }], [false, true]],
    ['a changed instant', [a, b], [{ ...a }, { ...b, from: at(2001) }], [true, false]],
    ['a moved record', [a, b], [{ ...b }, { ...a }], [false, false]],
    ['a record more', [a], [{ ...a }, { ...b }], [true, false]],
    ['a field more', [a], [{ ...a, extra: null }], [false]],
    ['nothing before', null, [{ ...a }], [false]],
  ])('%s', (_, previous, next, kept) => {
    const result = keepUnchanged(previous, next);
    expect(result).toEqual(next);
    expect(result.map((record, index) => record === previous?.[index])).toEqual(kept);
  });
});

describe('hostOf', () => {
  test.each([
    ['https://www.github.com/user/repo', 'github.com'],
    ['http://example.org', 'example.org'],
    ['news.ycombinator.com', 'news.ycombinator.com'],
    ['https://', 'https://'],
    ['localhost:5173/app', 'localhost:5173'],
  ])('%s', (address, host) => expect(hostOf(address)).toBe(host));
});

describe('matchesSearch', () => {
  test.each([
    ['C++ Programming', 'c++', true],
    ['call (me)', '(', true],
    ['Visual Studio', 'STUDIO', true],
    ['Visual Studio', 'code', false],
    ['anything', '', true],
    ['a.b', '.', true],
    ['ab', '.', false],
  ])('%s contains %s: %s', (text, search, found) => expect(matchesSearch(text, search)).toBe(found));
});

describe('dayBounds', () => {
  test.each([
    ['Europe/Berlin', [2024, 8, 10], '2024-09-09T22:00:00.000Z', '2024-09-10T21:59:59.000Z'],
    // The day the clocks go forward: 23 hours long.
    ['Europe/Berlin', [2024, 2, 31], '2024-03-30T23:00:00.000Z', '2024-03-31T21:59:59.000Z'],
    ['America/New_York', [2024, 10, 3], '2024-11-03T04:00:00.000Z', '2024-11-04T04:59:59.000Z'],
  ])('%s %j', (tz, [y, m, d], from, to) => {
    const previous = process.env.TZ;
    process.env.TZ = tz;
    try {
      const bounds = dayBounds(new Date(y, m, d, 12));
      expect(bounds.from.toISOString()).toBe(from);
      expect(bounds.to.toISOString()).toBe(to);
    } finally {
      process.env.TZ = previous;
    }
  });
});
