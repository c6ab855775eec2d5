// A long list is built a slice at a time: the rows that fill the first screen at once, the rest
// one slice per frame right after and none while the writer types, so that the page paints and
// answers keys in between. The web view of the desktop window has no idle callback, and runs
// timers before it paints, hence a frame, then a timer, per slice.
import { flushSync } from 'svelte';

// How long one slice may spend building rows before the page gets its turn.
const sliceBudget = 10;
// While the writer types or presses, the slices wait this long after the last key or press.
const inputPause = 300;

let lastInput = -Infinity;
let listening = false;

function noteInput(): void {
  lastInput = performance.now();
}

/** Start noting the writer's keys and presses, once for the page. */
function listenForInput(): void {
  if (listening) return;
  listening = true;
  for (const type of ['keydown', 'pointerdown'])
    window.addEventListener(type, noteInput, { capture: true, passive: true });
}

/**
 * Give the number of items of a list to build now: `first` at once whenever `list` names another
 * list, then more on each frame until all of `total` are built.
 */
export function slicedCount(
  list: () => unknown,
  total: () => number,
  first: number,
): { readonly count: number; all(): void } {
  // The count belongs to the list it was grown for: another list starts over in the same render.
  let grown = $state.raw({ list: undefined as unknown, count: 0 });
  const count = $derived(grown.list === list() ? grown.count : first);
  // Slices grow while they stay within the budget, and start small again on another list.
  let step = first;
  let stepList: unknown;

  listenForInput();

  $effect(() => {
    const shown = count;
    const owner = list();
    if (shown >= total()) return;
    if (owner !== stepList) [step, stepList] = [first, owner];
    let timer: ReturnType<typeof setTimeout> | undefined;
    const slice = () => {
      const start = performance.now();
      if (start - lastInput < inputPause) {
        timer = setTimeout(slice, lastInput + inputPause - start);
        return;
      }
      grown = { list: owner, count: shown + step };
      flushSync();
      // Laid out here, the new rows count against the budget: left to the frame, a slice of rows
      // that are quick to build but slow to lay out would grow into one long stop.
      void document.body.offsetHeight;
      const spent = Math.max(performance.now() - start, 0.5);
      step = Math.max(1, Math.min(step * 2, Math.round((step * sliceBudget) / spent)));
    };
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(slice);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  });

  return {
    get count() {
      return count;
    },
    /** Build every item at once, for a step that needs a row the slices have not reached yet. */
    all() {
      grown = { list: list(), count: Infinity };
    },
  };
}
