import { describe, expect, test } from 'vitest';
import { formatDuration } from '../../src/lib/helpers.js';
import { durationTicks, productivityColor, productivityKind, shortDateFormat } from '../../src/lib/chart.js';

describe('productivityColor', () => {
  test.each([
    ['productive', 'var(--vis-color0)'],
    ['focus', 'var(--vis-color1)'],
    ['unproductive', 'var(--vis-color2)'],
    ['neutral', 'var(--vis-color3)'],
    ['constructor', undefined],
    [undefined, undefined],
    ['Productive', undefined],
  ])('%s gives %s', (kind, colour) => expect(productivityColor(kind)).toBe(colour));
});

describe('productivityKind', () => {
  test.each([
    [true, 'productive'],
    [false, 'unproductive'],
    [null, 'neutral'],
  ])('%s is %s', (flag, kind) => expect(productivityKind(flag)).toBe(kind));
});

describe('shortDateFormat', () => {
  test('writes the abbreviated month, the day and the year of an instant or a date', () => {
    expect(shortDateFormat(new Date(2024, 8, 4, 12))).toBe('Sep 4, 2024');
    expect(shortDateFormat(new Date(2024, 11, 31, 0).getTime())).toBe('Dec 31, 2024');
  });
});

describe('durationTicks', () => {
  test.each([
    [4000, [0, 1800, 3600, 5400]],
    [3600, [0, 900, 1800, 2700, 3600]],
    [0, [0, 1]],
    [45, [0, 15, 30, 45]],
    [400000, [0, 172800, 345600, 518400]],
  ])('up to %d seconds: %j', (max, ticks) => expect(durationTicks(max)).toEqual(ticks));

  // Past a minute the labels drop the seconds: ticks of 30 s steps would
  // read "0s, 30s, 1m, 1m".
  test.each([59, 61, 90, 119, 150, 241, 299, 3599, 3700, 86400, 90000])(
    'up to %d seconds every tick has a label of its own',
    (max) => {
      const labels = durationTicks(max).map(formatDuration);
      expect(new Set(labels).size).toBe(labels.length);
      expect(durationTicks(max).at(-1)).toBeGreaterThanOrEqual(max);
    },
  );
});
