// Marks on the page's timeline for the last steps of opening a project, read by the benchmarks.
import { tick } from 'svelte';
import { afterNextPaint } from '../paint';

/** Mark the workspace as mounted once the update now pending is done, and its first painted frame. */
export function markShown(): void {
  void tick().then(() => performance.mark('open:mounted'));
  afterNextPaint(() => performance.mark('open:painted'));
}
