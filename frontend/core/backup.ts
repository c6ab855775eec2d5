// The whole project as one JSON file that the user keeps, and opening a project again from one.
import { backupText } from './keep';
import { hasNodes } from './storage/backend';
import { installProject, keepEarlierProject, metaForSaving, saveWholeProject, store } from './store.svelte';
import type { Contents, ProjectMeta, SnapshotMap } from './types';

/** Give the backup text of the project in the store. */
export function backupJson(): string {
  return backupText(metaForSaving(), store.contents, store.snaps);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isProjectMeta(value: unknown): value is ProjectMeta {
  return hasNodes(value) && typeof value.draftId === 'string' && value.draftId !== '';
}

/**
 * Replace the project by the one in a backup text, once the writer's own is kept, and write it
 * whole; give where the earlier one is kept. A refused file, or a project that cannot be kept, changes nothing.
 */
export async function importBackup(text: string): Promise<string> {
  const backup: unknown = JSON.parse(text);
  const meta = isRecord(backup) ? backup.meta : undefined;
  if (!isProjectMeta(meta)) throw new Error('That file is not a Tessaline project backup.');
  const { contents, snaps } = backup as { contents?: unknown; snaps?: unknown };
  const kept = await keepEarlierProject();
  const oldIds = store.meta ? Object.keys(store.meta.nodes) : [];
  // A damaged member reads as absent, like a missing one.
  installProject(
    meta,
    isRecord(contents) ? (contents as Contents) : {},
    isRecord(snaps) ? (snaps as SnapshotMap) : {},
  );
  store.hasProject = true;
  store.welcomeOpen = false;
  await saveWholeProject(oldIds);
  return kept;
}
