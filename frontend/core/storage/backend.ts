// The one interface behind which the project is stored, and the fixed storage names.
import type { BackendKind, Contents, ProjectData, ProjectMeta, Snapshot, SnapshotMap } from '../types';
import { snapshotList } from '../validate';

/** The project's storage key: the browser-storage key and the database document's name. */
export const projectKey = 'proj-main';

/** Put in front of every browser-storage key: not the product's name, kept because stored projects are found by it. */
export const storageKeyPrefix = 'mirel:';

/** Documents' texts and snapshot lists as read, not yet checked, with the nodes whose damaged file was kept aside. */
export interface LoadedTexts {
  contents: Contents;
  snaps: SnapshotMap;
  damaged?: string[];
}

/**
 * A project as loaded, not yet checked. `readRest`, when present, reads the documents that were
 * not asked for first: until it has, they are in neither `contents` nor `snaps`.
 */
export interface LoadedProject extends ProjectData {
  damaged?: string[];
  readRest?: () => Promise<LoadedTexts>;
}

/** Where the project is kept; every operation answers with a promise and never throws at the call. */
export interface StorageBackend {
  kind: BackendKind;
  /**
   * The stored project, or null when none is stored. Given `first`, a backend may read only the
   * documents it names of the stored outline and leave the others to `readRest`.
   */
  loadProject(first?: (record: unknown) => string[]): Promise<LoadedProject | null>;
  /** Keep the stored outline record, which cannot be opened, aside before anything is written over it. */
  setAside(): void;
  /** Store the whole project record, replacing the stored one. */
  saveMeta(meta: ProjectMeta): Promise<void>;
  /** Store one document's text, replacing the stored one. */
  saveContent(id: string, html: string): Promise<void>;
  /** Remove the stored document and snapshot list of one node. */
  deleteContent(id: string): Promise<void>;
  /** Store one node's whole snapshot list, replacing the stored one. */
  saveSnaps(id: string, list: Snapshot[]): Promise<void>;
  /**
   * Store a whole project in place of the stored one, forgetting the nodes in `gone`: at every
   * moment, a crash included, the earlier or the new project is stored whole. Takes its data at the call.
   */
  saveProject(project: ProjectData, gone: string[]): Promise<void>;
  /** Keep a backup text beside the project under a name like `name`; give the name used, or null where it does not fit. */
  keepCopy(name: string, text: string): Promise<string | null>;
}

/** Tell whether a stored project record holds an outline (and so can be opened). */
export function hasNodes(record: unknown): record is ProjectMeta {
  const nodes = (record as { nodes?: unknown } | null)?.nodes;
  return typeof nodes === 'object' && nodes !== null && !Array.isArray(nodes);
}

/** Copy a value as plain data: exactly what survives being stored as JSON and read back. */
export function plainCopy<T>(value: T): T {
  return JSON.parse(JSON.stringify(value)) as T;
}

/** Give the text of a stored document record ("" when `html` is missing), or null when the record is damaged. */
export function documentText(record: unknown): string | null {
  if (typeof record !== 'object' || record === null || Array.isArray(record)) return null;
  const html = (record as { html?: unknown }).html;
  if (html === undefined) return '';
  return typeof html === 'string' ? html : null;
}

/** Give the list of a stored snapshot record, or null when the record is damaged. */
export function storedSnapshots(record: unknown): Snapshot[] | null {
  return typeof record === 'object' && record !== null
    ? snapshotList((record as { list?: unknown }).list)
    : null;
}

/** Give the stored text of a document record: its `html`, or "" when that is missing or empty. */
export function storedHtml(record: unknown): string {
  const html = (record as { html?: unknown }).html;
  return typeof html === 'string' ? html : '';
}

/** Give the nth other form of a file name, for when the name is taken: "A backup.json" → "A backup (2).json". */
export function otherName(name: string, n: number): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? `${name.slice(0, dot)} (${n})${name.slice(dot)}` : `${name} (${n})`;
}

// How many calls of a whole-project write are in flight at once: the desktop host's worker
// threads and the database take them side by side.
const batchSize = 8;

/** Run work on every item, a few at a time, each batch after the one before; fail with the first failure. */
export async function inBatches<T>(items: T[], work: (item: T) => Promise<unknown>): Promise<void> {
  for (let i = 0; i < items.length; i += batchSize)
    await Promise.all(items.slice(i, i + batchSize).map(work));
}
