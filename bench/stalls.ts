// Watching how long the page could not answer a key, from inside the page.

/** A script for the page that notes the longest gap between timer turns in `window.stalls`. */
export const stallProbe = `
  window.stalls = { longest: 0, last: performance.now(), on: true };
  (function probe() {
    const now = performance.now();
    stalls.longest = Math.max(stalls.longest, now - stalls.last);
    stalls.last = now;
    if (stalls.on) setTimeout(probe);
  })();`;
