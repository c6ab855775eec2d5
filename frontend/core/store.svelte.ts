// The page's one piece of project state, how it is filled at start-up, and how every change
// reaches storage: one debounced write per save key.
import { messageOf } from './failure';
import { backupText, keepBeforeReplacing } from './keep';
import { countWords } from './model';
import { afterNextFrame } from './nexttask';
import { plainMeta } from './plainmeta.svelte';
import { sampleProject } from './sample';
import type { LoadedProject, LoadedTexts, StorageBackend } from './storage/backend';
import { chooseBackend } from './storage/choose';
import { descendants, ensureDaySession, manuscriptWords } from './tree';
import { validateProject } from './validate';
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
  textsRead: boolean;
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
  textsRead: true,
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
// The longest a change waits while newer changes of its key keep coming: a writer who never
// pauses still has the text on disk moments later.
const saveMaxWait = 1500;

let activeBackend: StorageBackend | null = null;
const saveTimers = new Map<string, ReturnType<typeof setTimeout>>();
// The write each waiting timer will run, so that a close can run it at once.
const waitingWrites = new Map<string, () => Promise<void>>();
// Every write under way, whole saves included: a close waits for all of them.
const writesInFlight = new Set<Promise<void>>();
const pendingSaves = new Set<string>();
// When the change a key's timer waits for was first scheduled; read only while that timer waits.
const waitingSince = new Map<string, number>();
// Each editor's hand-over of a change it has not yet given to the store: the change counts as
// pending, and a close or a hidden page hands it over first.
const heldEdits = new Set<() => void>();
// How many writes each key has had scheduled: a finished write clears its key from
// pendingSaves only when no newer one was scheduled after it.
const saveRounds = new Map<string, number>();
// Keys whose last write failed, with the failure: a later write of another key must not
// report the project saved while one of its changes is still unwritten.
const failedSaves = new Map<string, unknown>();
// Stands in pendingSaves for a whole save from its start until one succeeds, so that the header,
// the unload guard and a close wait for it; and in failedSaves for one that failed: the writes it
// skipped, and those that "Save now" cancelled, wait for the next whole save.
const wholeSaveKey = 'whole';
let wholeRounds = 0;
// Nodes of earlier projects whose stored files a whole save has still to remove.
const goneIds = new Set<string>();
// Counts the projects put into the store, so a waiting document write knows its project is gone.
let installs = 0;
// Which of them storage holds, and the whole save under way: until a whole save of a project that
// replaced the stored one succeeds, no single write may reach storage, or it would mix the two.
let storedInstall = 0;
let wholeSave: Promise<void> | null = null;

/** Documents of the open project that storage gives after the project first shows, and how. */
export interface LateTexts {
  ids: ReadonlySet<string>;
  read: () => Promise<LoadedTexts>;
  // Nodes whose damaged file was kept aside while the first documents were read.
  damaged: string[];
}
// The open project's late documents, with their read once it has started, and whether its day began
// at its install (from their stored counts); null once they are in the store.
let lateTexts: (LateTexts & { install: number; reading: Promise<void> | null; newDay: boolean }) | null =
  null;

/**
 * Give the storage backend chosen at start-up, or null before that, and while storage holds an
 * earlier project that the open one could not replace (the next whole save writes everything).
 */
export function getActiveBackend(): StorageBackend | null {
  return replacementFailed() ? null : activeBackend;
}

function replacementFailed(): boolean {
  return storedInstall !== installs && failedSaves.has(wholeSaveKey);
}

// The failure of the last load, while storage could not be read: no whole write may reach storage,
// whose project the page has not seen, until "Try again" reads it.
let openFailure: Error | null = null;

/** Choose the backend and open the stored project, or show the sample when there is none. */
export async function openProject(): Promise<void> {
  performance.mark('open:start');
  try {
    activeBackend = await chooseBackend();
    store.backend = activeBackend.kind;
    performance.mark('open:backend');
    await loadStored(activeBackend);
  } catch (error) {
    // Whatever went wrong, the page opens: on the sample, saying why, and writing nothing.
    openFailure = new Error(`Could not open your project. ${messageOf(error)}`.trim());
    store.save = { state: 'error', error: openFailure.message };
    showSample();
  }
  performance.mark('open:installed');
  store.ready = true;
}

// Read the stored project and open it, or show the sample (with the reason when storage holds one
// that cannot be opened). A project of the writer's own that is open already is kept first.
async function loadStored(backend: StorageBackend): Promise<void> {
  let stored: LoadedProject | null;
  try {
    stored = await backend.loadProject(firstTexts);
    performance.mark('open:read');
  } catch (error) {
    openFailure = new Error(`Could not open your project. ${messageOf(error)}`.trim());
    store.save = { state: 'error', error: openFailure.message };
    // The welcome dialog would cover "Try again", and each of its choices writes.
    if (!store.meta) showSample();
    store.welcomeOpen = false;
    return;
  }
  if (openFailure) {
    openFailure = null;
    failedSaves.delete(wholeSaveKey);
    pendingSaves.delete(wholeSaveKey);
    store.save = { state: 'saved', error: '' };
  }
  const checked = stored ? validateProject(stored.meta, stored.contents, stored.snaps) : null;
  if (stored && !checked) {
    backend.setAside();
    store.save = {
      state: 'error',
      error:
        'Could not open your project: its outline is damaged. It is kept aside as it was, and the sample is shown.',
    };
  }
  if (checked) {
    try {
      if (store.hasProject) await keepEarlierProject();
    } catch (error) {
      markSaveFailed(error);
      return;
    }
    const damaged = stored?.damaged ?? [];
    const late = stored?.readRest && lateTextsOf(checked.meta, stored.readRest, damaged);
    installProject(checked.meta, checked.contents, checked.snaps, late);
    store.hasProject = true;
    store.welcomeOpen = false;
    storedInstall = installs;
    if (late) afterNextFrame(() => void readAllTexts().catch(() => {}));
    else reportUnreadDocuments(damaged);
  } else if (store.hasProject) {
    // Nothing stored that could be opened: the project made meanwhile is written whole.
    await saveWholeProject([]);
  } else showSample();
}

// The documents a project shows first: those of its selection on opening, from the stored outline.
function firstTexts(record: unknown): string[] {
  const meta = validateProject(record, null, null)?.meta;
  return meta ? shownFirst(meta) : [];
}

function shownFirst(meta: ProjectMeta): string[] {
  const selected = firstSelection(meta);
  return [selected, ...descendants(meta, selected).map((node) => node.id)];
}

// Every node that storage reads after the ones shown first.
function lateTextsOf(meta: ProjectMeta, read: LateTexts['read'], damaged: string[]): LateTexts {
  const shown = new Set(shownFirst(meta));
  return { ids: new Set(Object.keys(meta.nodes).filter((id) => !shown.has(id))), read, damaged };
}

/**
 * Wait until every document of the open project is in the store, reading the ones left for later
 * now if their read has not started; fails when storage cannot give them.
 */
export function readAllTexts(): Promise<void> {
  if (!lateTexts) return Promise.resolve();
  lateTexts.reading ??= readLateTexts(lateTexts);
  return lateTexts.reading;
}

/** Run work once every document's text is in the store; never when storage cannot give them. */
export function afterTextsRead(work: () => void): void {
  readAllTexts().then(work, () => {});
}

/** Tell whether the document's stored text is in the store (every text but those still being read). */
export function isTextRead(id: string): boolean {
  return store.textsRead || !lateTexts?.ids.has(id);
}

async function readLateTexts(late: LateTexts & { install: number; newDay: boolean }): Promise<void> {
  let read: LoadedTexts;
  try {
    read = await late.read();
  } catch (error) {
    const failure = new Error(`Could not open your project. ${messageOf(error)}`.trim());
    if (lateTexts === late) {
      // "Try again" reads them again; until then nothing that needs them is written.
      lateTexts.reading = null;
      failedSaves.set(wholeSaveKey, failure);
      markSaveFailed(failure);
    }
    throw failure;
  }
  if (late.install !== installs || !store.meta) return;
  const meta = store.meta;
  const counted = manuscriptWords(meta);
  // Nothing can have changed them meanwhile: no editor, snapshot or copy takes a text not yet read.
  for (const id of late.ids) {
    if (!Object.hasOwn(meta.nodes, id)) continue;
    if (Object.hasOwn(read.contents, id)) store.contents[id] = read.contents[id];
    if (Object.hasOwn(read.snaps, id)) store.snaps[id] = read.snaps[id];
    meta.nodes[id].words = countWords(read.contents[id] ?? '');
  }
  // A day begun at the install counts from the texts as they are, not from stored counts.
  if (late.newDay && meta.session) meta.session.start += manuscriptWords(meta) - counted;
  lateTexts = null;
  store.textsRead = true;
  performance.mark('open:texts');
  reportUnreadDocuments([...late.damaged, ...(read.damaged ?? [])]);
}

function showSample(): void {
  const sample = sampleProject();
  installProject(sample.meta, sample.contents);
  store.hasProject = false;
  store.welcomeOpen = true;
}

// A document the outline names but storage does not hold opens empty; one whose file was damaged
// is named. Say so until a whole save has written the project again, never "Saved".
function reportUnreadDocuments(damaged: string[]): void {
  const nodes = store.meta?.nodes ?? {};
  const named = damaged
    .filter((id) => Object.hasOwn(nodes, id))
    .map((id) => `“${nodes[id].title || 'Untitled'}”`);
  const missing = Object.entries(nodes).filter(
    ([id, node]) => node.type === 'text' && !(id in store.contents) && !damaged.includes(id),
  ).length;
  const sentences: string[] = [];
  if (named.length === 1) sentences.push(`${named[0]} could not be read: its damaged file is kept aside.`);
  if (named.length > 1)
    sentences.push(`${named.join(', ')} could not be read: their damaged files are kept aside.`);
  if (missing === 1) sentences.push('One document of your project is missing from storage and opens empty.');
  if (missing > 1)
    sentences.push(`${missing} documents of your project are missing from storage and open empty.`);
  if (sentences.length === 0) return;
  const error = new Error(sentences.join(' '));
  failedSaves.set(wholeSaveKey, error);
  markSaveFailed(error);
}

/**
 * Put a checked project into the store: recount every node, renew the day, select. The `late`
 * documents, not read yet, keep their stored counts until they are.
 */
export function installProject(
  meta: ProjectMeta,
  contents: Contents,
  snaps?: SnapshotMap,
  late?: LateTexts,
): void {
  for (const [id, node] of Object.entries(meta.nodes))
    if (!late?.ids.has(id)) node.words = countWords(contents[id] ?? '');
  const day = meta.session;
  ensureDaySession(meta);
  installs += 1;
  lateTexts = late ? { ...late, install: installs, reading: null, newDay: meta.session !== day } : null;
  store.textsRead = !late;
  store.meta = meta;
  store.contents = contents;
  store.snaps = snaps ?? {};
  store.selected = firstSelection(meta);
}

// The remembered selection when it names a node; else the Manuscript's first text, or the Manuscript.
function firstSelection(meta: ProjectMeta): string {
  const remembered = meta.ui?.selected;
  if (remembered && Object.hasOwn(meta.nodes, remembered)) return remembered;
  return descendants(meta, meta.draftId).find((node) => node.type === 'text')?.id ?? meta.draftId;
}

/**
 * Keep the writer's own project (not the sample) as a backup before it is replaced; give the
 * sentence that says where, or "" when there is nothing to keep. Fails when it cannot be kept.
 */
export async function keepEarlierProject(): Promise<string> {
  if (!store.hasProject || !activeBackend || !store.meta) return '';
  await readAllTexts();
  const text = backupText(metaForSaving(), store.contents, store.snaps);
  return keepBeforeReplacing(activeBackend, store.meta.title, text);
}

/**
 * Replace the project by a new one (from a template), once the writer's own is kept, and write it
 * whole; give where the earlier one is kept. A project that cannot be kept is not replaced.
 */
export async function startProject(data: ProjectData): Promise<string> {
  const kept = await keepEarlierProject();
  const oldIds = store.meta ? Object.keys(store.meta.nodes) : [];
  installProject(data.meta, data.contents);
  store.hasProject = true;
  store.welcomeOpen = false;
  store.view = 'write';
  await saveWholeProject(oldIds);
  return kept;
}

/** Make the shown project the user's own and write it whole, snapshot lists included. */
export async function keepSample(): Promise<void> {
  store.hasProject = true;
  store.welcomeOpen = false;
  await saveWholeProject([]);
}

/**
 * Write the whole project (documents, snapshot lists, outline) in place of the stored one, and
 * remove what only the replaced project, whose node ids are given, held.
 */
export function saveWholeProject(oldIds: string[]): Promise<void> {
  const write = writeWholeProject(oldIds);
  wholeSave = write;
  void write.finally(() => {
    if (wholeSave === write) wholeSave = null;
  });
  return track(write);
}

async function writeWholeProject(oldIds: string[]): Promise<void> {
  const backend = activeBackend;
  if (!backend || !store.meta) return;
  if (openFailure) {
    failedSaves.set(wholeSaveKey, openFailure);
    pendingSaves.add(wholeSaveKey);
    markSaveFailed(openFailure);
    return;
  }
  for (const id of oldIds) goneIds.add(id);
  const round = ++wholeRounds;
  pendingSaves.add(wholeSaveKey);
  store.save = { state: 'saving', error: '' };
  try {
    // A document not read yet would be written empty.
    await readAllTexts();
  } catch (error) {
    failedSaves.set(wholeSaveKey, error);
    markSaveFailed(error);
    return;
  }
  // Everything as it is now: writes scheduled from here on reach storage after this one.
  const meta = metaForSaving();
  const contents = { ...store.contents };
  // A text without an entry is stored empty, so that a start never takes it for a lost file.
  for (const [id, node] of Object.entries(meta.nodes)) if (node.type === 'text') contents[id] ??= '';
  const gone = [...goneIds].filter((id) => !meta.nodes[id]);
  const install = installs;
  try {
    await backend.saveProject({ meta, contents, snaps: store.snaps }, gone);
    storedInstall = install;
    for (const id of gone) goneIds.delete(id);
    failedSaves.clear();
    if (round === wholeRounds) pendingSaves.delete(wholeSaveKey);
    markSavedIfIdle();
  } catch (error) {
    failedSaves.set(wholeSaveKey, error);
    markSaveFailed(error);
  }
}

/**
 * Debounce one write per save key: the write runs delay ms after the last call for that key, or
 * once a change has waited saveMaxWait, when calls keep coming.
 */
export function scheduleSave(key: string, write: () => Promise<unknown>, delay: number): void {
  if (!store.hasProject) return;
  clearTimeout(saveTimers.get(key));
  if (!saveTimers.has(key)) waitingSince.set(key, Date.now());
  const wait = Math.min(delay, (waitingSince.get(key) ?? 0) + saveMaxWait - Date.now());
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
    setTimeout(() => void track(run()), wait),
  );
}

// Keep a write in writesInFlight until it settles.
function track(write: Promise<void>): Promise<void> {
  writesInFlight.add(write);
  void write.finally(() => writesInFlight.delete(write));
  return write;
}

/** Count an editor's change as pending until it is handed over; `handOver` hands it over at once. */
export function holdEdit(handOver: () => void): void {
  if (!store.hasProject) return;
  heldEdits.add(handOver);
  markSaving();
}

/** Stop counting an editor's change as pending: it is in the store now, or dropped. */
export function releaseEdit(handOver: () => void): void {
  if (heldEdits.delete(handOver)) markSavedIfIdle();
}

/** Hand every editor's pending change to the store now. */
export function flushEdits(): void {
  for (const handOver of [...heldEdits]) handOver();
}

/**
 * Run every waiting write now, editors' changes first, and wait for every write under way; tell
 * whether all of them succeeded. Writes that storage takes at once are done before this returns.
 */
export async function writePendingNow(): Promise<boolean> {
  flushEdits();
  for (const [key, write] of [...waitingWrites]) {
    clearTimeout(saveTimers.get(key));
    void write();
  }
  while (writesInFlight.size > 0) await Promise.allSettled([...writesInFlight]);
  return pendingSaves.size === 0 && heldEdits.size === 0 && failedSaves.size === 0;
}

/** Schedule the outline write; it writes the outline and selection of the moment it runs. */
export function saveMetaSoon(): void {
  scheduleSave(
    'meta',
    async () => {
      if (wholeSave) await wholeSave;
      checkStoredIsOpen();
      await activeBackend?.saveMeta(metaForSaving());
    },
    outlineDelay,
  );
}

/** Write the outline at once in place of its waiting write; tell whether it reached storage. */
export async function saveMetaNow(): Promise<boolean> {
  saveMetaSoon();
  const write = waitingWrites.get('meta');
  if (!write) return false;
  clearTimeout(saveTimers.get('meta'));
  await write();
  return !failedSaves.has('meta');
}

// Fail with the whole save's failure while storage holds another project. Callers wait for a whole
// save under way first, and only then: a write that storage takes at once must stay synchronous.
function checkStoredIsOpen(): void {
  if (storedInstall !== installs) throw failedSaves.get(wholeSaveKey) ?? new Error('Could not save.');
}

/** Schedule the write of one document's text as it is now, by default after the typing pause. */
export function saveContentSoon(id: string, delay = documentDelay): void {
  const html = store.contents[id] ?? '';
  const install = installs;
  // A text typed into a project that has since been replaced must not land on a node of the new one.
  scheduleSave(
    `d/${id}`,
    async () => {
      if (install !== installs) return;
      if (wholeSave) await wholeSave;
      checkStoredIsOpen();
      // The project may have been replaced while the whole save ran.
      if (install === installs) await activeBackend?.saveContent(id, html);
    },
    delay,
  );
}

/** Give the copy of the outline that is written or exported: plain data with the current selection. */
export function metaForSaving(): ProjectMeta {
  if (!store.meta) throw new Error('No project is open.');
  return { ...plainMeta(store.meta), ui: { selected: store.selected } };
}

/** Write everything now, cancelling the waiting timers ("Save now"); read storage again when it could not be read. */
export async function saveNow(): Promise<void> {
  if (openFailure && activeBackend) {
    await loadStored(activeBackend);
    return;
  }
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
  // A project that replaced the stored one but could not be written stays "Not saved" until a
  // whole save writes it: no other write of it can reach storage before.
  if (replacementFailed()) return;
  store.save = { state: 'saving', error: '' };
}

/** Show "saved" once no change is waiting to be written, or the failure of one that was not. */
export function markSavedIfIdle(): void {
  // A whole save that failed stays pending, holding the page, but shows as the failure it is.
  const waiting = [...pendingSaves].some((key) => key !== wholeSaveKey || !failedSaves.has(key));
  if (waiting || heldEdits.size > 0) return;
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

// Ask before leaving while a change is still waiting to be written. A page hidden or closed may
// never run its timers again: write at once what is pending (browser storage takes it before the
// handler returns).
if (typeof window !== 'undefined') {
  window.addEventListener('beforeunload', (event) => {
    if (pendingSaves.size > 0 || heldEdits.size > 0) event.preventDefault();
  });
  window.addEventListener('pagehide', () => void writePendingNow());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') void writePendingNow();
  });
}
