// The browser-storage backend: the project in localStorage, one key per record.
import type { Contents, ProjectMeta, SnapshotMap } from '../types';
import {
  documentText,
  hasNodes,
  otherName,
  projectKey,
  storageKeyPrefix,
  storedSnapshots,
  type StorageBackend,
} from './backend';

const fullMessage = 'Browser storage is full or blocked.';

function localText(key: string): string | null {
  try {
    return localStorage.getItem(storageKeyPrefix + key);
  } catch {
    return null;
  }
}

/** Read and parse the value stored at key; null when it is missing or damaged. */
export function localRead(key: string): unknown {
  const text = localText(key);
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

/** Store value at key as JSON; false when the browser refuses (full or blocked). */
export function localWrite(key: string, value: unknown): boolean {
  try {
    localStorage.setItem(storageKeyPrefix + key, JSON.stringify(value));
    return true;
  } catch {
    return false;
  }
}

/** Remove the value at key; a failure is of no consequence. */
export function localRemove(key: string): void {
  try {
    localStorage.removeItem(storageKeyPrefix + key);
  } catch {
    // Nothing stored can be lost by a removal that did not happen.
  }
}

// Store every value, in order, or none: on a refusal every key is put back as it was. All of it
// happens within one turn of the page, so nothing else sees the keys half written.
function storeAllOrNone(values: [string, unknown][], removed: string[]): boolean {
  const keys = [...removed, ...values.map(([key]) => key)].map((key) => storageKeyPrefix + key);
  const before = keys.map((key): [string, string | null] => [key, localStorage.getItem(key)]);
  try {
    // What only the earlier project held goes first, so that the new one has its room.
    for (const key of removed) localStorage.removeItem(storageKeyPrefix + key);
    for (const [key, value] of values) localStorage.setItem(storageKeyPrefix + key, JSON.stringify(value));
    return true;
  } catch {
    // Freeing every key first means the earlier values fit again, since they fitted before.
    for (const [key] of before) localStorage.removeItem(key);
    for (const [key, text] of before) if (text !== null) localStorage.setItem(key, text);
    return false;
  }
}

function storeOrFail(key: string, value: unknown): Promise<void> {
  return localWrite(key, value) ? Promise.resolve() : Promise.reject(new Error(fullMessage));
}

// Read a document or snapshot record as shape makes it. One that is there but cannot be parsed or
// shaped is moved to a side key before anything can be written over it; failing that, the load fails.
function readOrKeepAside<T>(key: string, shape: (value: unknown) => T | null): T | null | 'damaged' {
  const text = localText(key);
  if (text === null) return null;
  try {
    const value = shape(JSON.parse(text));
    if (value !== null) return value;
  } catch {
    // Kept aside below, like a record of the wrong shape.
  }
  localStorage.setItem(`${storageKeyPrefix}${key}.damaged-${Date.now()}`, text);
  localStorage.removeItem(storageKeyPrefix + key);
  return 'damaged';
}

/** Make the backend that keeps the project in this browser's storage. */
export function createLocalBackend(): StorageBackend {
  // A stored record that cannot be opened is copied aside before the first outline write,
  // so that a damaged project is never replaced without a trace.
  let unreadable = false;

  function keepUnreadableAside(): boolean {
    if (!unreadable) return true;
    const text = localText(projectKey);
    if (text !== null) {
      try {
        localStorage.setItem(`${storageKeyPrefix}${projectKey}.unreadable-${Date.now()}`, text);
      } catch {
        return false;
      }
    }
    unreadable = false;
    return true;
  }

  return {
    kind: 'local',
    async loadProject() {
      const record = localRead(projectKey);
      unreadable = !hasNodes(record) && localText(projectKey) !== null;
      if (record === null) return null;
      const meta = record as ProjectMeta;
      const contents: Contents = {};
      const snaps: SnapshotMap = {};
      const damaged: string[] = [];
      for (const id of hasNodes(meta) ? Object.keys(meta.nodes) : []) {
        const doc = readOrKeepAside(`${projectKey}/doc/${id}`, documentText);
        if (typeof doc === 'string') contents[id] = doc;
        const list = readOrKeepAside(`${projectKey}/snap/${id}`, storedSnapshots);
        if (Array.isArray(list) && list.length > 0) snaps[id] = list;
        if (doc === 'damaged' || list === 'damaged') damaged.push(id);
      }
      return { meta, contents, snaps, ...(damaged.length > 0 && { damaged }) };
    },
    async saveMeta(meta) {
      if (!keepUnreadableAside()) throw new Error(fullMessage);
      return storeOrFail(projectKey, meta);
    },
    async saveProject({ meta, contents, snaps }, gone) {
      if (!keepUnreadableAside()) throw new Error(fullMessage);
      const values: [string, unknown][] = [
        ...Object.entries(contents).map(([id, html]): [string, unknown] => [
          `${projectKey}/doc/${id}`,
          { html },
        ]),
        ...Object.entries(snaps ?? {}).map(([id, list]): [string, unknown] => [
          `${projectKey}/snap/${id}`,
          { list },
        ]),
        [projectKey, meta],
      ];
      const removed = gone
        .filter((id) => !meta.nodes[id])
        .flatMap((id) => [`${projectKey}/doc/${id}`, `${projectKey}/snap/${id}`]);
      let stored = false;
      try {
        stored = storeAllOrNone(values, removed);
      } catch {
        // Storage that cannot even be read is blocked.
      }
      if (!stored) throw new Error(fullMessage);
    },
    setAside() {
      unreadable = true;
    },
    async keepCopy(name, text) {
      let kept = name;
      for (let n = 2; localText(`backups/${kept}`) !== null; n++) kept = otherName(name, n);
      try {
        localStorage.setItem(`${storageKeyPrefix}backups/${kept}`, text);
        return kept;
      } catch {
        return null;
      }
    },
    saveContent: async (id, html) => storeOrFail(`${projectKey}/doc/${id}`, { html }),
    saveSnaps: async (id, list) => storeOrFail(`${projectKey}/snap/${id}`, { list }),
    async deleteContent(id) {
      localRemove(`${projectKey}/doc/${id}`);
      localRemove(`${projectKey}/snap/${id}`);
    },
  };
}
