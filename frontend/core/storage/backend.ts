// The one interface behind which the project is stored, and the fixed storage names.
import type { BackendKind, ProjectData, ProjectMeta, Snapshot } from '../types';

/** The project's storage key: the browser-storage key and the database document's name. */
export const projectKey = 'proj-main';

/** Put in front of every browser-storage key: not the product's name, kept because stored projects are found by it. */
export const storageKeyPrefix = 'mirel:';

/** Where the project is kept; every operation answers with a promise and never throws at the call. */
export interface StorageBackend {
  kind: BackendKind;
  /** The stored project, or null when none is stored. */
  loadProject(): Promise<ProjectData | null>;
  /** Store the whole project record, replacing the stored one. */
  saveMeta(meta: ProjectMeta): Promise<void>;
  /** Store one document's text, replacing the stored one. */
  saveContent(id: string, html: string): Promise<void>;
  /** Remove the stored document and snapshot list of one node. */
  deleteContent(id: string): Promise<void>;
  /** Store one node's whole snapshot list, replacing the stored one. */
  saveSnaps(id: string, list: Snapshot[]): Promise<void>;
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

/** Give the stored text of a document record: its `html`, or "" when that is missing or empty. */
export function storedHtml(record: unknown): string {
  const html = (record as { html?: unknown }).html;
  return typeof html === 'string' ? html : '';
}
