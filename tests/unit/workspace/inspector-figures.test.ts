import { describe, expect, it } from 'vitest';
import {
  deadlinePace,
  enteredTarget,
  formatStamp,
  targetPercent,
} from '../../../frontend/workspace/inspector/figures';

describe('enteredTarget', () => {
  it.each([
    ['1500', 1500],
    ['', 0],
    ['-5', 0],
    ['abc', 0],
    ['1e3', 1000],
    ['Infinity', 0],
  ])('reads %j as %d', (entered, stored) => {
    expect(enteredTarget(entered)).toBe(stored);
  });
});

describe('targetPercent', () => {
  it.each([
    [0, 1000, 0],
    [333, 1000, 33],
    [995, 1000, 100],
    [1500, 1000, 100],
  ])('gives %d words of %d as %d %%', (words, target, percent) => {
    expect(targetPercent(words, target)).toBe(percent);
  });
});

describe('deadlinePace', () => {
  const noon = Date.UTC(2025, 2, 10, 12);

  it('spreads the words to go over the days until the deadline, rounding both up', () => {
    expect(deadlinePace(80_000, 70_000, '2025-03-13', noon)).toEqual({ left: 10_000, days: 3, perDay: 3334 });
  });

  it.each(['2025-03-10', '2025-03-01', 'not a date'])(
    'gives one day for a deadline of %j, so the daily figure is the words to go',
    (deadline) => {
      expect(deadlinePace(1000, 400, deadline, noon)).toEqual({ left: 600, days: 1, perDay: 600 });
    },
  );

  it('gives nothing to go once the manuscript is past its target', () => {
    expect(deadlinePace(1000, 1200, '2025-04-01', noon)).toMatchObject({ left: 0, perDay: 0 });
  });
});

describe('formatStamp', () => {
  it('writes the abbreviated month, the day and the time without year or seconds', () => {
    const at = new Date(2025, 2, 9, 14, 5, 30).getTime();
    const stamp = formatStamp(at);
    expect(stamp).toMatch(/Mar/);
    expect(stamp).toMatch(/05/);
    expect(stamp).not.toMatch(/2025|30/);
  });
});
