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

// Whether the last close was held back by a failed write.
let heldBack = false;

/** Write every pending change; give false when a write failed, so the window stays open showing it. */
export async function writeBeforeClose(): Promise<boolean> {
  flushEditors();
  // The writer has seen "Not saved" after the last close: with nothing new to write, let this one go.
  if (heldBack && store.save.state === 'error') return true;
  for (;;) {
    const written = await writePendingNow();
    // Keys the engine had not yet handed to the page when the close came arrive meanwhile.
    await new Promise((resolve) => setTimeout(resolve));
    flushEditors();
    if (store.save.state !== 'saving') {
      heldBack = !written;
      return written;
    }
  }
}

/** Offer the close hook to the desktop host; a browser has no such host. */
export function answerCloseRequests(): void {
  if (isDesktopShell()) window.__tessalineWriteBeforeClose = writeBeforeClose;
}
