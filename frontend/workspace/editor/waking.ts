// Editor hosts that can build their editor on demand: a press beside a resting section's text
// writes there as it would beside a built one.
import type { Editor } from '@tiptap/core';

const wakers = new WeakMap<Element, () => Editor | null>();

/** Note how the host element builds its editor at once and gives it, until the returned function is called. */
export function noteWaker(host: Element, wake: () => Editor | null): () => void {
  wakers.set(host, wake);
  return () => wakers.delete(host);
}

/** Give the editor of a host element, building it first when the host rests. */
export function wakeEditor(host: Element): Editor | null {
  return wakers.get(host)?.() ?? null;
}
