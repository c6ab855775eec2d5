// The shell's own actions, shared by its header, its menu and the command list.
import { backupJson, importBackup } from '../../core/backup';
import { messageOf } from '../../core/failure';
import { backupFileName } from '../../core/keep';
import { saveFileAs } from '../../core/savefile';
import { readAllTexts, store } from '../../core/store.svelte';
import type { ViewMode } from '../../core/types';
import { binderUi } from '../binder/binderUi.svelte';
import { flushEditors } from '../editor/registry.svelte';

/** The window widths at which the panes become overlays. */
export const narrowQuery = '(max-width: 820px)';

/** How long a toast stays after its text last changed. */
export const toastDuration = 2600;

/** The shell's interface state; never saved. */
export const shellUi = $state({ moreOpen: false });

let backupInput: HTMLInputElement | null = null;

/** Hold the shell's hidden backup input while it is in the page (an attachment). */
export function holdBackupInput(input: HTMLInputElement): () => void {
  backupInput = input;
  return () => {
    if (backupInput === input) backupInput = null;
  };
}

/** Open the file picker of the hidden backup input; the import follows its change. */
export function openBackupPicker(): void {
  backupInput?.click();
}

/** Show a view; in narrow mode the Binder gets out of the way. */
export function showView(view: ViewMode): void {
  store.view = view;
  if (binderUi.narrow) store.binderOpen = false;
}

/** Close the Binder after a pick, in narrow mode only. */
export function closeBinderIfNarrow(): void {
  if (binderUi.narrow) store.binderOpen = false;
}

/** Follow the narrow line: every crossing, either way, resets both panes. */
export function applyNarrow(narrow: boolean): void {
  binderUi.narrow = narrow;
  store.binderOpen = !narrow;
  store.inspectorOpen = !narrow;
}

/** Export the whole project as a backup file of the user's choosing. */
export async function exportBackup(): Promise<void> {
  shellUi.moreOpen = false;
  try {
    await readAllTexts();
    const result = await saveFileAs(
      backupFileName(store.meta?.title ?? ''),
      backupJson(),
      'application/json',
    );
    if (result === 'saved') store.toast = 'Backup exported';
  } catch (error) {
    const message = messageOf(error);
    if (message) store.toast = message;
  }
}

/** Open the backup chosen in the hidden input, replacing the project. */
export async function importBackupFile(input: HTMLInputElement): Promise<void> {
  const file = input.files?.[0];
  // Emptied so that choosing the same file again is a new change.
  input.value = '';
  if (!file) return;
  try {
    const text = await file.text();
    // What the editor has not handed over yet belongs in the copy of the project it replaces.
    flushEditors();
    const kept = await importBackup(text);
    store.toast = kept ? `Project opened from backup. ${kept}` : 'Project opened from backup';
  } catch (error) {
    store.toast = messageOf(error) || 'Could not open that file.';
  }
}
