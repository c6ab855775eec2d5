// The project core loaded afresh, as a page load does, for tests that open, replace and reload projects.
import { vi } from 'vitest';

/** Load the store, the node operations, the settings and the backups afresh, sharing one store. */
export async function loadCore() {
  vi.resetModules();
  return {
    ...(await import('../../../frontend/core/store.svelte')),
    ...(await import('../../../frontend/core/nodeops')),
    ...(await import('../../../frontend/core/settings')),
    ...(await import('../../../frontend/core/backup')),
  };
}
