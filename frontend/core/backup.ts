// The whole project as one JSON file that the user keeps, and opening a project again from one.
import { backupText } from './keep';
import { nextTask } from './nexttask';
import { installProject, keepEarlierProject, metaForSaving, saveWholeProject, store } from './store.svelte';
import { validateProject } from './validate';

/** Give the backup text of the project in the store. */
export function backupJson(): string {
  return backupText(metaForSaving(), store.contents, store.snaps);
}

/**
 * Replace the project by the one in a backup text, once the writer's own is kept, and write it
 * whole; give where the earlier one is kept. A refused file, or a project that cannot be kept, changes nothing.
 */
export async function importBackup(text: string): Promise<string> {
  const backup: unknown = JSON.parse(text);
  const { meta, contents, snaps } = (typeof backup === 'object' && backup !== null ? backup : {}) as Record<
    string,
    unknown
  >;
  // Checked whole before anything changes: a refused file leaves the open project and storage as they were.
  const checked = validateProject(meta, contents, snaps);
  if (!checked) throw new Error('That file is not a Tessaline project backup.');
  const kept = await keepEarlierProject();
  // Reading a large file and showing it are two turns of the page, so that neither stops it for long.
  await nextTask();
  const oldIds = store.meta ? Object.keys(store.meta.nodes) : [];
  installProject(checked.meta, checked.contents, checked.snaps);
  store.hasProject = true;
  store.welcomeOpen = false;
  await saveWholeProject(oldIds);
  return kept;
}
