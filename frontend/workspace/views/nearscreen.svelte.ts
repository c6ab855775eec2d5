// A long list that builds only its rows near the screen, and the row with the focus (and any the
// caller pins) with one row either side, so that Tab and Shift+Tab go on to the next row as if every
// row were there. Each row keeps the height it was last seen at; a row not seen yet counts as the
// average of those seen.
import { tick } from 'svelte';
import type { Attachment } from 'svelte/attachments';
import { afterNextPaint } from '../paint';
import { placeRows } from './placement';

/** A row to build, with the item it stands for, or a blank of a height for the rows between. */
export type NearRow<T> = { index: number; item: T } | { gap: number; before: number };

/** How far beyond the screen, in screens, rows are built. */
const reach = 1;
const firstGuess = 60;

/**
 * Follow the list's rows near the screen: `placed` says what to build, the attachments where it lies.
 * The rows whose keys `pins` gives are built wherever they are.
 */
export function nearScreen<T>(
  items: () => T[],
  keyOf: (item: T) => string,
  least: number,
  pins: () => (string | null)[] = () => [],
) {
  let band = $state.raw({ from: 0, to: 0 });
  let focused: string | null = $state(null);
  // Bumped when a row's height changes, so that the blanks follow.
  let seen = $state(0);
  const heights = new Map<string, number>();
  let scroller: HTMLElement | undefined;
  let list: HTMLElement | undefined;

  // Each row holds its item as the list was when placed: a row's handler that changes the list
  // still reads its own item, not the one that moved into its place.
  const placed = $derived.by((): NearRow<T>[] => {
    void seen;
    const all = items();
    let sum = 0;
    let known = 0;
    for (const item of all) {
      const height = heights.get(keyOf(item));
      if (height !== undefined) [sum, known] = [sum + height, known + 1];
    }
    const guess = known ? sum / known : firstGuess;
    const keys = new Set([focused, ...pins()]);
    const pinned: number[] = [];
    all.forEach((item, index) => keys.has(keyOf(item)) && pinned.push(index));
    return placeRows(
      all.map((item) => heights.get(keyOf(item)) ?? guess),
      band,
      least,
      pinned,
    ).map((entry) => ('gap' in entry ? entry : { index: entry.index, item: all[entry.index] }));
  });

  function measure(): void {
    let changed = false;
    for (const row of list?.querySelectorAll<HTMLElement>('[data-near-key]') ?? []) {
      const key = row.dataset.nearKey!;
      const height = row.getBoundingClientRect().height;
      if (!height || Math.abs((heights.get(key) ?? 0) - height) < 0.5) continue;
      heights.set(key, height);
      changed = true;
    }
    if (changed) seen++;
  }

  // Once a frame at most: the rows just built are measured and the band follows the scroll. Not
  // before the list's first frame is painted: measuring lays out the whole page, and the rows from the
  // top fill the first screen anyway.
  let frame = 0;
  let painted = false;
  afterNextPaint(() => {
    painted = true;
    follow();
  });
  function follow(): void {
    if (frame || !painted) return;
    frame = requestAnimationFrame(() => {
      frame = 0;
      if (!scroller || !list) return;
      // A list scrolled to its end stays there as the rows built there turn out taller or shorter.
      const atEnd =
        scroller.scrollTop > 0 && scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1;
      measure();
      if (atEnd)
        void tick().then(() => {
          if (scroller) scroller.scrollTop = scroller.scrollHeight;
        });
      // The list may be its own scroller.
      const top =
        list === scroller
          ? -scroller.scrollTop
          : list.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
      const screen = scroller.clientHeight;
      const next = { from: -top - reach * screen, to: -top + (1 + reach) * screen };
      if (next.from !== band.from || next.to !== band.to) band = next;
    });
  }

  $effect(() => {
    void placed;
    follow();
  });

  return {
    get placed() {
      return placed;
    },
    /** Attach to the element that scrolls the list. */
    scroller: ((element) => {
      scroller = element;
      element.addEventListener('scroll', follow, { passive: true });
      // Its size, not the window's: a pane that was set aside and shows again needs its rows too.
      const resized = new ResizeObserver(follow);
      resized.observe(element);
      return () => {
        element.removeEventListener('scroll', follow);
        resized.disconnect();
        cancelAnimationFrame(frame);
        frame = 0;
        scroller = undefined;
      };
    }) satisfies Attachment<HTMLElement>,
    /** Attach to the element that holds the rows, each with its key in `data-near-key`. */
    list: ((element) => {
      list = element;
      follow();
      // Noted after the event: a row moved or taken out while the list updates loses the focus then,
      // and the list's state may not change in the middle of its own update.
      const focusIn = (event: FocusEvent) => {
        const key = (event.target as HTMLElement).closest<HTMLElement>('[data-near-key]')?.dataset.nearKey;
        queueMicrotask(() => (focused = key ?? null));
      };
      const focusOut = (event: FocusEvent) => {
        if (!element.contains(event.relatedTarget as Node | null)) queueMicrotask(() => (focused = null));
      };
      element.addEventListener('focusin', focusIn);
      element.addEventListener('focusout', focusOut);
      return () => {
        element.removeEventListener('focusin', focusIn);
        element.removeEventListener('focusout', focusOut);
        list = undefined;
      };
    }) satisfies Attachment<HTMLElement>,
    /** Forget every row's height, for a change that gives them all another. */
    forget(): void {
      heights.clear();
      seen++;
    },
  };
}
