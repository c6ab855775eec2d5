// Timing the desktop window's page from inside it: its longest stall and when rows are painted.
import type { Program } from '../tests/desktop/program';

/** A script for the page that notes the longest gap between timer turns in `window.stalls`. */
export const stallProbe = `
  window.stalls = { longest: 0, last: performance.now(), on: true };
  (function probe() {
    const now = performance.now();
    stalls.longest = Math.max(stalls.longest, now - stalls.last);
    stalls.last = now;
    if (stalls.on) setTimeout(probe);
  })();`;

/** Give the page's time once at least `count` elements match and the next frame has been painted. */
export function paintedWhen(program: Program, rows: string, count: number): Promise<number> {
  return program.session.runAsync<number>(
    `const [rows, count, done] = arguments;
    (function poll() {
      if (document.querySelectorAll(rows).length >= count)
        requestAnimationFrame(() => setTimeout(() => done(performance.now())));
      else setTimeout(poll, 2);
    })();`,
    rows,
    count,
  );
}
