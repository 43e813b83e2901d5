import { describe, expect, test } from 'vitest';
import { DAY_CALLS_IN_FLIGHT, loadDayTotals, totalOf } from '../../src/lib/day-totals.js';
import { dayRanges } from '../../src/lib/day-ranges.js';
import { parseRouteId } from '../../src/lib/route-id.js';

describe('loadDayTotals', () => {
  test.each([
    ['the default', undefined, DAY_CALLS_IN_FLIGHT],
    ['a given', 8, 8],
  ])('asks each day oldest first, %s number at once, and keeps a day without total as null', async (_, inFlightLimit, expectedMost) => {
    const ranges = dayRanges({ year: 2024, month: 9, day: 1 }, { year: 2024, month: 9, day: 10 });
    const asked = [];
    let inFlight = 0;
    let most = 0;
    const answers = { 3: null, 10: 7200 };
    const points = await loadDayTotals(ranges, async (from, to) => {
      asked.push(from.getDate());
      inFlight += 1;
      most = Math.max(most, inFlight);
      await new Promise((r) => setTimeout(r, 1));
      inFlight -= 1;
      expect(to.getDate()).toBe(from.getDate());
      return from.getDate() in answers ? answers[from.getDate()] : 60;
    }, inFlightLimit);
    expect(asked).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
    expect(most).toBe(expectedMost);
    expect(points.map((p) => p.x.getDate())).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
    expect(points[2].y).toBeNull();
    expect(totalOf(points)).toBe(8 * 60 + 7200);
  });

  test('one failing day rejects the set', async () => {
    const ranges = dayRanges({ year: 2024, month: 9, day: 1 }, { year: 2024, month: 9, day: 3 });
    await expect(
      loadDayTotals(ranges, async (from) => {
        if (from.getDate() === 2) throw 'Query returned no rows';
        return 1;
      }),
    ).rejects.toBe('Query returned no rows');
  });
});

describe('parseRouteId', () => {
  test.each([
    ['12', 12],
    ['0', 0],
    ['-3', -3],
  ])('%s reads %d', (text, id) => expect(parseRouteId(text)).toBe(id));
  test.each(['null', '12abc', '1.5', '', ' 7', '0x1f'])('%j is no id', (text) => expect(parseRouteId(text)).toBeNaN());
});
