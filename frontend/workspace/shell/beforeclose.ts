// What the desktop host asks of the page when its window is asked to close: write everything
// that is pending, and tell whether the window may go.
import { isDesktopShell } from '../../core/storage/choose';
import { store, writePendingNow } from '../../core/store.svelte';
import { flushEditors } from '../editor/registry.svelte';

declare global {
  interface Window {
    __tessalineWriteBeforeClose?: () => Promise<boolean>;
  }
}

// The engine hands the page one key at a time, so keys typed just before the close may still be
// on their way: they count as arrived once none has come for this long.
const keysQuietTime = 100;

let lastKeyAt = -Infinity;
// Whether the last close was held back by a failed write.
let heldBack = false;

function noteKey(): void {
  lastKeyAt = performance.now();
}

async function keysArrived(): Promise<void> {
  for (;;) {
    const wait = lastKeyAt + keysQuietTime - performance.now();
    if (wait <= 0) return;
    await new Promise((resolve) => setTimeout(resolve, wait));
  }
}

/** Write every pending change; give false when a write failed, so the window stays open showing it. */
export async function writeBeforeClose(): Promise<boolean> {
  for (;;) {
    await keysArrived();
    flushEditors();
    // The writer has seen "Not saved" after the last close: with nothing new to write, let this one go.
    if (heldBack && store.save.state === 'error') return true;
    const keysBefore = lastKeyAt;
    const written = await writePendingNow();
    if (lastKeyAt === keysBefore) {
      heldBack = !written;
      return written;
    }
  }
}

/** Offer the close hook to the desktop host, and note the keys it must wait for; a browser has no such host. */
export function answerCloseRequests(): void {
  if (!isDesktopShell()) return;
  window.addEventListener('keydown', noteKey, true);
  window.addEventListener('keyup', noteKey, true);
  window.__tessalineWriteBeforeClose = writeBeforeClose;
}
