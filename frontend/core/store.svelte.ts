// The page's one piece of project state, how it is filled at start-up, and how every change
// reaches storage: one debounced write per save key.
import { countWords } from './model';
import { sampleProject } from './sample';
import { hasNodes, plainCopy, type StorageBackend } from './storage/backend';
import { chooseBackend } from './storage/choose';
import { descendants, ensureDaySession } from './tree';
import type {
  BackendKind,
  Contents,
  ProjectData,
  ProjectMeta,
  SaveStatus,
  SnapshotMap,
  ViewMode,
} from './types';

/** The open project, the selection, the workspace's interface flags, the save status and the toast. */
export interface ProjectStore {
  ready: boolean;
  hasProject: boolean;
  meta: ProjectMeta | null;
  contents: Contents;
  snaps: SnapshotMap;
  selected: string | null;
  view: ViewMode;
  binderOpen: boolean;
  inspectorOpen: boolean;
  compose: boolean;
  compileOpen: boolean;
  paletteOpen: boolean;
  welcomeOpen: boolean;
  renaming: string | null;
  search: string;
  backend: BackendKind;
  save: SaveStatus;
  toast: string;
}

export const store: ProjectStore = $state({
  ready: false,
  hasProject: false,
  meta: null,
  contents: {},
  snaps: {},
  selected: null,
  view: 'write',
  binderOpen: true,
  inspectorOpen: true,
  compose: false,
  compileOpen: false,
  paletteOpen: false,
  welcomeOpen: false,
  renaming: null,
  search: '',
  backend: 'local',
  save: { state: 'saved', error: '' },
  toast: '',
});

/** What the header says once everything is written, by backend. */
export const savedMessages: Record<BackendKind, string> = {
  cloud: 'Saved to your account',
  disk: 'Saved on this computer',
  local: 'Saved in this browser',
};

const outlineDelay = 700;
const documentDelay = 900;

let activeBackend: StorageBackend | null = null;
const saveTimers = new Map<string, ReturnType<typeof setTimeout>>();
// The write each waiting timer will run, so that a close can run it at once.
const waitingWrites = new Map<string, () => Promise<void>>();
// Every write under way, whole saves included: a close waits for all of them.
const writesInFlight = new Set<Promise<void>>();
const pendingSaves = new Set<string>();
// How many writes each key has had scheduled: a finished write clears its key from
// pendingSaves only when no newer one was scheduled after it.
const saveRounds = new Map<string, number>();
// Keys whose last write failed, with the failure: a later write of another key must not
// report the project saved while one of its changes is still unwritten.
const failedSaves = new Map<string, unknown>();
// Stands in failedSaves for a whole save that failed: the writes it skipped, and those that
// "Save now" cancelled, wait for the next whole save.
const wholeSaveKey = 'whole';
// Counts the projects put into the store, so a waiting document write knows its project is gone.
let installs = 0;

/** Give the storage backend chosen at start-up, or null before that. */
export function getActiveBackend(): StorageBackend | null {
  return activeBackend;
}

function messageOf(failure: unknown): string {
  const message = (failure as { message?: unknown } | null)?.message;
  return typeof message === 'string' ? message : '';
}

/** Choose the backend and open the stored project, or show the sample when there is none. */
export async function openProject(): Promise<void> {
  performance.mark('open:start');
  activeBackend = await chooseBackend();
  store.backend = activeBackend.kind;
  performance.mark('open:backend');
  let stored: ProjectData | null = null;
  try {
    stored = await activeBackend.loadProject();
  } catch (error) {
    store.save = { state: 'error', error: `Could not open your project. ${messageOf(error)}` };
  }
  performance.mark('open:read');
  if (stored && hasNodes(stored.meta)) {
    installProject(stored.meta, stored.contents, stored.snaps);
    store.hasProject = true;
  } else {
    const sample = sampleProject();
    installProject(sample.meta, sample.contents);
    store.hasProject = false;
    store.welcomeOpen = true;
  }
  performance.mark('open:installed');
  store.ready = true;
}

/** Put a project into the store: fill missing settings, recount every node, renew the day, select. */
export function installProject(meta: ProjectMeta, contents: Contents, snaps?: SnapshotMap): void {
  meta.labels ??= [];
  meta.statuses ??= [];
  meta.targets ??= { draft: 80000, session: 1000, deadline: '' };
  meta.compile ??= { format: 'manuscript', titlePage: true, chapterTitles: true, sceneSep: '#' };
  for (const [id, node] of Object.entries(meta.nodes)) node.words = countWords(contents[id] ?? '');
  ensureDaySession(meta);
  installs += 1;
  store.meta = meta;
  store.contents = contents;
  store.snaps = snaps ?? {};
  const remembered = meta.ui?.selected;
  if (remembered && meta.nodes[remembered]) {
    store.selected = remembered;
  } else {
    store.selected = descendants(meta, meta.draftId).find((node) => node.type === 'text')?.id ?? meta.draftId;
  }
}

/** Replace the project by a new one (from a template) and write it whole. */
export async function startProject(data: ProjectData): Promise<void> {
  const oldIds = store.meta ? Object.keys(store.meta.nodes) : [];
  installProject(data.meta, data.contents);
  store.hasProject = true;
  store.welcomeOpen = false;
  store.view = 'write';
  await saveWholeProject(oldIds);
}

/** Make the shown project the user's own and write it whole, snapshot lists included. */
export async function keepSample(): Promise<void> {
  store.hasProject = true;
  store.welcomeOpen = false;
  await saveWholeProject([]);
  await saveAllSnaps();
}

/** Write every snapshot list held in the store, one after another; a failed list does not stop the rest. */
export async function saveAllSnaps(): Promise<void> {
  if (!activeBackend) return;
  for (const [id, list] of Object.entries(store.snaps)) {
    try {
      await activeBackend.saveSnaps(id, plainCopy(list));
    } catch (error) {
      markSaveFailed(error);
    }
  }
}

/** Write the whole project: forget the old ids that are gone, then the outline, then every document. */
export function saveWholeProject(oldIds: string[]): Promise<void> {
  return track(writeWholeProject(oldIds));
}

async function writeWholeProject(oldIds: string[]): Promise<void> {
  const backend = activeBackend;
  if (!backend) return;
  markSaving();
  try {
    for (const id of oldIds) {
      if (!store.meta?.nodes[id]) await backend.deleteContent(id);
    }
    await backend.saveMeta(metaForSaving());
    for (const id of Object.keys(store.contents)) {
      // Read each text when its write is issued, so that a newer text written by a timer
      // meanwhile is never followed by an older one; a document removed meanwhile stays removed.
      if (id in store.contents) await backend.saveContent(id, store.contents[id]);
    }
    failedSaves.clear();
    markSavedIfIdle();
  } catch (error) {
    failedSaves.set(wholeSaveKey, error);
    markSaveFailed(error);
  }
}

/** Debounce one write per save key: the write runs delay ms after the last call for that key. */
export function scheduleSave(key: string, write: () => Promise<unknown>, delay: number): void {
  if (!store.hasProject) return;
  clearTimeout(saveTimers.get(key));
  const round = (saveRounds.get(key) ?? 0) + 1;
  saveRounds.set(key, round);
  pendingSaves.add(key);
  markSaving();
  const settle = () => {
    if (saveRounds.get(key) === round) pendingSaves.delete(key);
  };
  const run = async () => {
    saveTimers.delete(key);
    waitingWrites.delete(key);
    try {
      await write();
      failedSaves.delete(key);
      settle();
      markSavedIfIdle();
    } catch (error) {
      failedSaves.set(key, error);
      settle();
      markSaveFailed(error);
    }
  };
  waitingWrites.set(key, () => track(run()));
  saveTimers.set(
    key,
    setTimeout(() => void track(run()), delay),
  );
}

// Keep a write in writesInFlight until it settles.
function track(write: Promise<void>): Promise<void> {
  writesInFlight.add(write);
  void write.finally(() => writesInFlight.delete(write));
  return write;
}

/** Run every waiting write now and wait for every write under way; tell whether all of them succeeded. */
export async function writePendingNow(): Promise<boolean> {
  for (const [key, write] of [...waitingWrites]) {
    clearTimeout(saveTimers.get(key));
    void write();
  }
  while (writesInFlight.size > 0) await Promise.allSettled([...writesInFlight]);
  return pendingSaves.size === 0 && failedSaves.size === 0;
}

/** Schedule the outline write; it writes the outline and selection of the moment it runs. */
export function saveMetaSoon(): void {
  scheduleSave('meta', async () => activeBackend?.saveMeta(metaForSaving()), outlineDelay);
}

/** Schedule the write of one document's text as it is now. */
export function saveContentSoon(id: string): void {
  const html = store.contents[id] ?? '';
  const install = installs;
  // A text typed into a project that has since been replaced must not land on a node of the new one.
  scheduleSave(
    `d/${id}`,
    async () => (install === installs ? activeBackend?.saveContent(id, html) : undefined),
    documentDelay,
  );
}

/** Give the copy of the outline that is written or exported: plain data with the current selection. */
export function metaForSaving(): ProjectMeta {
  if (!store.meta) throw new Error('No project is open.');
  return { ...plainCopy(store.meta), ui: { selected: store.selected } };
}

/** Write everything now, cancelling the waiting timers ("Save now"). */
export async function saveNow(): Promise<void> {
  for (const timer of saveTimers.values()) clearTimeout(timer);
  saveTimers.clear();
  waitingWrites.clear();
  pendingSaves.clear();
  if (!store.hasProject) {
    store.toast = 'This is the sample. Choose “Keep this project” to start saving.';
    return;
  }
  await saveWholeProject([]);
  if (store.save.state === 'saved') store.toast = savedMessage();
}

/** Give the saved message of the chosen backend. */
export function savedMessage(): string {
  return savedMessages[store.backend] ?? savedMessages.local;
}

/** Show that a write is under way. */
export function markSaving(): void {
  store.save = { state: 'saving', error: '' };
}

/** Show "saved" once no change is waiting to be written, or the failure of one that was not. */
export function markSavedIfIdle(): void {
  if (pendingSaves.size > 0) return;
  const failures = [...failedSaves.values()];
  if (failures.length > 0) markSaveFailed(failures[failures.length - 1]);
  else store.save = { state: 'saved', error: '' };
}

/** Show a failed write with a message for the user. */
export function markSaveFailed(failure: unknown): void {
  const code = (failure as { code?: unknown } | null)?.code;
  const error =
    code === 'quota_exceeded'
      ? 'Storage is full. Export a backup, then move some research out of the project.'
      : messageOf(failure) || 'Could not save.';
  store.save = { state: 'error', error };
}

// Ask before leaving while a change is still waiting to be written.
if (typeof window !== 'undefined') {
  window.addEventListener('beforeunload', (event) => {
    if (pendingSaves.size > 0) event.preventDefault();
  });
}
