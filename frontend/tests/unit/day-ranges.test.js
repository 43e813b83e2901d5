import { afterEach, describe, expect, test } from 'vitest';
import { dayRanges, rangeBounds } from '../../src/lib/day-ranges.js';

const saved = process.env.TZ;
afterEach(() => {
  process.env.TZ = saved;
});

const date = (year, month, day) => ({ year, month, day });
const iso = (ranges) => ranges.map(({ from, to }) => [from.toISOString(), to.toISOString()]);

describe.each(['Europe/Berlin', 'America/New_York', 'UTC'])('in %s', (zone) => {
  test('a range includes its first and its last day, newest first, each 00:00:00 to 23:59:59 local', () => {
    process.env.TZ = zone;
    const ranges = dayRanges(date(2024, 9, 3), date(2024, 9, 10));
    expect(ranges).toHaveLength(8);
    for (const [k, { from, to }] of ranges.entries()) {
      expect([from.getFullYear(), from.getMonth() + 1, from.getDate()]).toEqual([2024, 9, 10 - k]);
      expect([from.getHours(), from.getMinutes(), from.getSeconds(), from.getMilliseconds()]).toEqual([0, 0, 0, 0]);
      expect([to.getDate(), to.getHours(), to.getMinutes(), to.getSeconds(), to.getMilliseconds()]).toEqual([
        10 - k,
        23,
        59,
        59,
        0,
      ]);
    }
  });

  test('a one-day range is that day; an end before the start is no day', () => {
    process.env.TZ = zone;
    expect(dayRanges(date(2024, 9, 10), date(2024, 9, 10))).toHaveLength(1);
    expect(dayRanges(date(2024, 9, 11), date(2024, 9, 10))).toEqual([]);
  });

  test('ranges cross month and year ends', () => {
    process.env.TZ = zone;
    const ranges = dayRanges(date(2024, 12, 30), date(2025, 1, 2));
    expect(ranges.map(({ from }) => from.getDate())).toEqual([2, 1, 31, 30]);
  });
});

describe('clock changes', () => {
  test('the day of a change in Berlin is one day of 23 hours and stays in the list', () => {
    process.env.TZ = 'Europe/Berlin';
    expect(iso(dayRanges(date(2024, 3, 30), date(2024, 4, 1)))).toEqual([
      ['2024-03-31T22:00:00.000Z', '2024-04-01T21:59:59.000Z'],
      ['2024-03-30T23:00:00.000Z', '2024-03-31T21:59:59.000Z'],
      ['2024-03-29T23:00:00.000Z', '2024-03-30T22:59:59.000Z'],
    ]);
  });

  test('the autumn change in New York gives a 25-hour day', () => {
    process.env.TZ = 'America/New_York';
    expect(iso(dayRanges(date(2024, 11, 3), date(2024, 11, 3)))).toEqual([
      ['2024-11-03T04:00:00.000Z', '2024-11-04T04:59:59.000Z'],
    ]);
  });
});

describe('rangeBounds', () => {
  test('run from the first day 00:00:00 to the last day 23:59:59 local time', () => {
    process.env.TZ = 'Europe/Berlin';
    const { from, to } = rangeBounds(date(2024, 9, 3), date(2024, 9, 10));
    expect(from.toISOString()).toBe('2024-09-02T22:00:00.000Z');
    expect(to.toISOString()).toBe('2024-09-10T21:59:59.000Z');
  });
});
