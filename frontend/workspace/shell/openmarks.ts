// Marks on the page's timeline for the last steps of opening a project, read by the benchmarks.

/** Mark the workspace as mounted now, and its first painted frame once the engine has drawn it. */
export function markShown(): void {
  performance.mark('open:mounted');
  // The first frame callback runs before that frame is drawn; the second, after it.
  requestAnimationFrame(() => requestAnimationFrame(() => performance.mark('open:painted')));
}
