// Snapshots of a document's text, and the project's settings: title and author, word targets,
// compile settings, labels and today's count.
import { setContent } from './nodeops';
import { todayKey } from './model';
import { plainCopy } from './storage/backend';
import {
  afterTextsRead,
  getActiveBackend,
  isTextRead,
  markSaveFailed,
  saveMetaSoon,
  store,
} from './store.svelte';
import { manuscriptWords } from './tree';
import type { CompileSettings, Label, ProjectMeta, Snapshot, Targets } from './types';

/** The longest a snapshot list may be, in UTF-16 code units of its compact JSON. */
export const snapshotListCap = 180000;

function project(): ProjectMeta {
  if (!store.meta) throw new Error('No project is open.');
  return store.meta;
}

// Snapshot lists are written at once, not debounced, and without the "saving" state.
function writeSnaps(id: string, list: Snapshot[]): void {
  const backend = getActiveBackend();
  if (backend && store.hasProject) backend.saveSnaps(id, plainCopy(list)).catch(markSaveFailed);
}

/** Keep a copy of the document's current text at the front of its snapshot list. */
export function takeSnapshot(id: string, title = ''): void {
  // A copy of a text not read yet would be empty: taken once the texts are in.
  if (!isTextRead(id)) return afterTextsRead(() => takeSnapshot(id, title));
  store.snaps[id] ??= [];
  // Read the list back through the store, whose copy is the one that stays.
  const list = store.snaps[id];
  list.unshift({ at: Date.now(), title, html: store.contents[id] ?? '' });
  while (list.length > 1 && JSON.stringify(list).length > snapshotListCap) list.pop();
  writeSnaps(id, list);
  store.toast = 'Snapshot taken';
}

/** Put a snapshot's text back, keeping the current text as a snapshot first. */
export function restoreSnapshot(id: string, index: number): void {
  const chosen = store.snaps[id]?.[index];
  if (!chosen) return;
  const { html } = chosen;
  takeSnapshot(id, 'Before restoring');
  setContent(id, html);
  store.toast = 'Snapshot restored. The previous text was saved as a snapshot.';
}

/** Remove one snapshot from the document's list. */
export function deleteSnapshot(id: string, index: number): void {
  const list = store.snaps[id];
  if (!list) return;
  if (index >= 0) list.splice(index, 1);
  writeSnaps(id, list);
}

/** Change fields of the project record (title, author). */
export function setMeta(fields: Partial<ProjectMeta>): void {
  Object.assign(project(), fields);
  saveMetaSoon();
}

/** Change the project's word targets. */
export function setTargets(fields: Partial<Targets>): void {
  Object.assign(project().targets, fields);
  saveMetaSoon();
}

/** Change the project's compile settings. */
export function setCompile(fields: Partial<CompileSettings>): void {
  Object.assign(project().compile, fields);
  saveMetaSoon();
}

/** Replace the project's labels. */
export function setLabels(list: Label[]): void {
  project().labels = list;
  saveMetaSoon();
}

/** Restart today's count from the present manuscript total. */
export function resetTodayCount(): void {
  const meta = project();
  meta.session = { date: todayKey(), start: manuscriptWords(meta) };
  saveMetaSoon();
}
