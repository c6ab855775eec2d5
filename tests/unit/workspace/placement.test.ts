import { describe, expect, it } from 'vitest';
import { placeRows, type Placed } from '../../../frontend/workspace/views/placement';

const tens = Array.from({ length: 10 }, () => 10);
const rows = (...indices: number[]): Placed[] => indices.map((index) => ({ index }));

describe('placeRows', () => {
  it.each([
    [
      'the rows reaching into the band',
      { from: 25, to: 45 },
      0,
      [],
      [{ gap: 20, before: 2 }, ...rows(2, 3, 4), { gap: 50, before: 10 }],
    ],
    [
      'at least so many rows from the first',
      { from: 0, to: 0 },
      3,
      [],
      [...rows(0, 1, 2), { gap: 70, before: 10 }],
    ],
    [
      'the last rows for a band beyond the end',
      { from: 200, to: 300 },
      3,
      [],
      [{ gap: 70, before: 7 }, ...rows(7, 8, 9)],
    ],
    [
      'the pinned row with one either side, apart from the band',
      { from: 0, to: 15 },
      0,
      [6],
      [...rows(0, 1), { gap: 30, before: 5 }, ...rows(5, 6, 7), { gap: 20, before: 10 }],
    ],
    [
      'each pinned row with its neighbours inside the list',
      { from: 45, to: 55 },
      0,
      [0, 9, 12],
      [...rows(0, 1), { gap: 20, before: 4 }, ...rows(4, 5), { gap: 20, before: 8 }, ...rows(8, 9)],
    ],
    [
      'a pinned row beside the band without a second copy',
      { from: 0, to: 15 },
      0,
      [2],
      [...rows(0, 1, 2, 3), { gap: 60, before: 10 }],
    ],
  ])('places %s', (_, band, least, pinned, placed) => {
    expect(placeRows(tens, band, least, pinned)).toEqual(placed);
  });

  it('gives blanks whose heights add up with the rows to the whole list', () => {
    const heights = [12, 40, 7, 7, 90, 3, 3, 60, 21, 5];
    const placed = placeRows(heights, { from: 50, to: 70 }, 0, [9]);
    const total = placed.reduce((sum, entry) => sum + ('gap' in entry ? entry.gap : heights[entry.index]), 0);
    expect(total).toBe(heights.reduce((a, b) => a + b));
    expect(
      placed.filter((entry) => 'index' in entry).map((entry) => (entry as { index: number }).index),
    ).toEqual([1, 2, 3, 4, 8, 9]);
  });
});
