// Picks, once at start-up, where the project is kept: the desktop folder, the embedding host's
// database, or this browser's storage.
import type { StorageBackend } from './backend';
import { createCloudBackend, type CloudDatabase } from './cloud';
import { openDiskBackend } from './disk';
import { createLocalBackend } from './local';

interface EmbeddingHost {
  use(capability: string): Promise<unknown>;
}

interface UserCapability {
  id(): Promise<string>;
}

/** Tell whether the page runs inside the desktop host (its bridge object is on the window). */
export function isDesktopShell(): boolean {
  return typeof window !== 'undefined' && window.__tessalineHost != null;
}

async function embeddingHostBackend(): Promise<StorageBackend | null> {
  const host = (window as { claude?: EmbeddingHost }).claude;
  if (typeof host?.use !== 'function') return null;
  const [db, user] = await Promise.all([host.use('db'), host.use('user')]);
  if (!db || !user) return null;
  const uid = await (user as UserCapability).id();
  return uid ? createCloudBackend(db as CloudDatabase, uid) : null;
}

/**
 * Choose the storage backend for this page. In the desktop host it is always the project folder,
 * even one that cannot be used: the project is kept there or nowhere.
 */
export async function chooseBackend(): Promise<StorageBackend> {
  if (isDesktopShell()) return openDiskBackend();
  const cloud = await embeddingHostBackend().catch(() => null);
  return cloud ?? createLocalBackend();
}
