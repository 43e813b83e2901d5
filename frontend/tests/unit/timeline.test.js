import { describe, expect, it } from 'vitest';
import { blockBasis, blockWidths, blocksInDrag, delayToMidnight, selectionBounds, showsLabel } from '../../src/lib/timeline.js';

describe('block labels', () => {
  it.each([
    [7, 1, false],
    [7, 2, true],
    [100, 19, false],
    [100, 20, true],
    [0, 0, true],
  ])('with maxSeconds %i a block of %i seconds labelled: %s', (max, seconds, expected) => {
    expect(showsLabel(seconds, max)).toBe(expected);
  });
});

describe('block widths', () => {
  // What a flex row of `width` pixels draws for blocks of these widths (CSS
  // texts), `gap` pixels apart: all shrink by one fraction when too wide.
  const drawn = (widths, width, gap) => {
    const px = widths.map((w) => (w.endsWith('%') ? (parseFloat(w) * width) / 100 : parseFloat(w)));
    const gaps = gap * (px.length - 1);
    const sum = px.reduce((a, b) => a + b, 0);
    return sum + gaps > width ? px.map((w) => Math.max(0, (w * (width - gaps)) / sum)) : px;
  };
  const asShares = (seconds, total, width) => seconds.map((s) => `${blockBasis(s, total, width)}%`);

  it.each([
    ['a long day', [1800, 900, 1200, 1500, 60], 5700, 1100],
    ['a day whose blocks cover a sliver of its total', [30, 45], 100000, 1100],
    ['a short day', [30, 45, 20], 95, 1100],
    ['one block', [600], 600, 1100],
    ['no total', [30, 45], 0, 1100],
  ])('draws %s as its shares of the total would', (_, seconds, total, width) => {
    const ours = drawn(blockWidths(seconds, total, width), width, 4);
    const theirs = drawn(asShares(seconds, total, width), width, 4);
    ours.forEach((w, i) => expect(w).toBeCloseTo(theirs[i], 6));
  });

  it('leaves the widths of a long day as they were when only its total grows', () => {
    const seconds = [1800, 900, 1200, 1500, 60];
    expect(blockWidths(seconds, 5730, 1100)).toEqual(blockWidths(seconds, 5700, 1100));
  });
});

describe('drag selection', () => {
  const blocks = [
    { left: 0, right: 100 },
    { left: 104, right: 200 },
    { left: 204, right: 300 },
  ];

  it.each([
    ['the block under both ends', 10, 50, [0]],
    ['blocks under either end, dragged leftwards', 250, 150, [1, 2]],
    ['blocks wholly inside', 101, 301, [1, 2]],
    ['a block edge touched', 100, 102, [0]],
    ['nothing in a gap', 101, 103, []],
  ])('chooses %s', (_, start, end, expected) => {
    expect(blocksInDrag(blocks, start, end)).toEqual(expected);
  });

  it('widens the chosen entries by a second on each side, ordered by start', () => {
    const at = (time) => new Date(`2024-09-10T${time}Z`);
    const bounds = selectionBounds([
      { dateFrom: at('10:20:00'), dateTo: at('11:00:00') },
      { dateFrom: at('10:00:00'), dateTo: at('10:20:00') },
    ]);
    expect(bounds.from.toISOString()).toBe('2024-09-10T09:59:59.000Z');
    expect(bounds.to.toISOString()).toBe('2024-09-10T11:00:01.000Z');
    expect(selectionBounds([])).toBe(null);
  });
});

describe('midnight switch', () => {
  it('fires at the next local midnight plus the milliseconds it was armed with', () => {
    const now = new Date(2024, 8, 10, 23, 59, 58, 250);
    expect(delayToMidnight(now)).toBe(2000);
    const morning = new Date(2024, 8, 10, 0, 0, 0, 0);
    expect(delayToMidnight(morning)).toBe(24 * 3600 * 1000);
  });
});
