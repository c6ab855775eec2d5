// Which rows of a long list to build: those near the screen and those pinned, such as the focus. The others
// stand as blanks of their height, so that the list scrolls as if every row were there.

/** What a list puts in the page: a row by its index, or a blank of a height for the rows it stands for. */
export type Placed = { index: number } | { gap: number; before: number };

/** The band of the list, from its top in pixels, whose rows are built. */
export interface Band {
  from: number;
  to: number;
}

/**
 * Place the rows of the given heights: those that reach into the band (at least `least` of them
 * from the first), and each pinned one with a row either side, the rest as blanks between.
 */
export function placeRows(heights: number[], band: Band, least: number, pinned: number[]): Placed[] {
  const count = heights.length;
  let first = 0;
  let top = 0;
  while (first < count - 1 && top + heights[first] <= band.from) top += heights[first++];
  let end = first;
  for (let y = top; end < count && (y < band.to || end - first < least); end++) y += heights[end];
  first = Math.max(0, Math.min(first, end - least));
  const shown = new Set<number>();
  for (let index = first; index < end; index++) shown.add(index);
  for (const pin of pinned)
    for (let index = Math.max(0, pin - 1); index <= Math.min(count - 1, pin + 1); index++) shown.add(index);

  const placed: Placed[] = [];
  let gap = 0;
  for (let index = 0; index < count; index++) {
    if (!shown.has(index)) {
      gap += heights[index];
      continue;
    }
    if (gap > 0) placed.push({ gap, before: index });
    gap = 0;
    placed.push({ index });
  }
  if (gap > 0) placed.push({ gap, before: count });
  return placed;
}
