// The embedding host's database backend: the project as one document per user, with one
// sub-collection of document texts and one of snapshot lists.
import type { Contents, ProjectData, ProjectMeta, Snapshot, SnapshotMap } from '../types';
import {
  hasNodes,
  inBatches,
  otherName,
  plainCopy,
  projectKey,
  storedHtml,
  type StorageBackend,
} from './backend';
import { queueWhole, queueWrite, type WriteChains } from './chain';

/** A stored document as a query returns it. */
export interface CloudStoredDocument {
  id: string;
  data(): unknown;
}

/** A document reference of the embedding host's database. */
export interface CloudDocument {
  get(): Promise<{ exists: boolean; data(): unknown }>;
  set(data: object): Promise<unknown>;
  delete(): Promise<unknown>;
  collection(name: string): CloudCollection;
}

/** A sub-collection of a document. */
export interface CloudCollection {
  doc(id: string): CloudDocument;
  limit(count: number): { get(): Promise<{ docs: CloudStoredDocument[] }> };
}

/** The embedding host's document database capability. */
export interface CloudDatabase {
  doc(path: string): CloudDocument;
}

// The most documents one load asks for per sub-collection.
const loadLimit = 1000;

/** Run call, and once more after a short random wait when the database says it is unavailable. */
export async function retryOnce<T>(call: () => Promise<T>): Promise<T> {
  try {
    return await call();
  } catch (error) {
    if ((error as { code?: unknown } | null)?.code !== 'unavailable') throw error;
    await new Promise((resolve) => setTimeout(resolve, 400 + Math.random() * 600));
    return call();
  }
}

/** What a staged whole write holds: the documents and snapshot lists to move, and the nodes to remove. */
interface IncomingList {
  docs: string[];
  snaps: string[];
  gone: string[];
}

function isIncomingList(value: unknown): value is IncomingList {
  const ids = (list: unknown) => Array.isArray(list) && list.every((id) => typeof id === 'string');
  const { docs, snaps, gone } = (value ?? {}) as Partial<IncomingList>;
  return ids(docs) && ids(snaps) && ids(gone);
}

function put(collection: CloudCollection, id: string, data: object): Promise<unknown> {
  return retryOnce(() => collection.doc(id).set(data));
}

/** Make the backend that keeps the project in the embedding host's database for user uid. */
export function createCloudBackend(db: CloudDatabase, uid: string): StorageBackend {
  const project = db.doc(`data/users/${uid}/${projectKey}`);
  const docs = project.collection('docs');
  const snapLists = project.collection('snaps');
  const backups = project.collection('backups');
  const chains: WriteChains = new Map();

  // A whole write is staged in this sub-collection first: every document and snapshot list, the
  // outline, and last the list of what it holds. From the moment that list is stored the new
  // project is the stored one: moving it into place goes on at the next load if it was cut off.
  const incoming = project.collection('incoming');

  async function staged(name: string): Promise<Record<string, unknown> | null> {
    const doc = await retryOnce(() => incoming.doc(name).get());
    return doc.exists ? ((doc.data() ?? {}) as Record<string, unknown>) : null;
  }

  // Move the staged project into place from what is in memory, or, after a cut, from the staged
  // documents; those already moved and removed are skipped, so this can run again until it is done.
  async function completeIncoming(list: IncomingList, known?: Required<ProjectData>): Promise<void> {
    await inBatches(list.docs, async (id) => {
      const html = known ? known.contents[id] : (await staged(`d-${id}`))?.html;
      if (typeof html === 'string') await put(docs, id, { html });
    });
    await inBatches(list.snaps, async (id) => {
      const snapList = known ? known.snaps[id] : (await staged(`s-${id}`))?.list;
      if (Array.isArray(snapList)) await put(snapLists, id, { list: snapList });
    });
    const meta = known ? known.meta : (await staged('meta'))?.meta;
    if (hasNodes(meta)) await retryOnce(() => project.set(meta));
    await inBatches(list.gone, (id) =>
      Promise.all([retryOnce(() => docs.doc(id).delete()), retryOnce(() => snapLists.doc(id).delete())]),
    );
    const names = [...list.docs.map((id) => `d-${id}`), ...list.snaps.map((id) => `s-${id}`), 'meta'];
    await inBatches(names, (name) => retryOnce(() => incoming.doc(name).delete()));
    await retryOnce(() => incoming.doc('list').delete());
  }

  // A stored outline that cannot be opened is copied to a document of its own before the first
  // outline write, so that it is never replaced without a trace.
  let unreadable = false;
  async function keepUnreadableAside(): Promise<void> {
    if (!unreadable) return;
    const stored = await retryOnce(() => project.get());
    const data: unknown = stored.exists ? stored.data() : null;
    if (typeof data === 'object' && data !== null) {
      await retryOnce(() => db.doc(`data/users/${uid}/${projectKey}.unreadable-${Date.now()}`).set(data));
    }
    unreadable = false;
  }

  function write(key: string, call: () => Promise<unknown>): Promise<void> {
    return queueWrite(chains, key, async () => {
      await retryOnce(call);
    });
  }

  return {
    kind: 'cloud',
    async loadProject() {
      const list = await staged('list');
      if (isIncomingList(list)) await completeIncoming(list);
      const stored = await retryOnce(() => project.get());
      if (!stored.exists) return null;
      const meta = plainCopy(stored.data()) as ProjectMeta;
      const [docResult, snapResult] = await Promise.all([
        retryOnce(() => docs.limit(loadLimit).get()),
        retryOnce(() => snapLists.limit(loadLimit).get()),
      ]);
      const contents: Contents = {};
      for (const doc of docResult.docs) contents[doc.id] = storedHtml(doc.data());
      const snaps: SnapshotMap = {};
      for (const doc of snapResult.docs) {
        const list = (doc.data() as { list?: unknown } | null)?.list;
        if (Array.isArray(list)) snaps[doc.id] = plainCopy(list as Snapshot[]);
      }
      return { meta, contents, snaps };
    },
    saveProject(whole, gone) {
      const { meta, contents, snaps = {} } = plainCopy(whole);
      const list: IncomingList = {
        docs: Object.keys(contents),
        snaps: Object.keys(snaps),
        gone: gone.filter((id) => !meta.nodes[id]),
      };
      return queueWhole(chains, async () => {
        await inBatches(Object.entries(contents), ([id, html]) => put(incoming, `d-${id}`, { html }));
        await inBatches(Object.entries(snaps), ([id, snapList]) =>
          put(incoming, `s-${id}`, { list: snapList }),
        );
        await put(incoming, 'meta', { meta });
        await keepUnreadableAside();
        await put(incoming, 'list', list);
        await completeIncoming(list, { meta, contents, snaps });
      });
    },
    async keepCopy(name, text) {
      try {
        let kept = name;
        for (let n = 2; (await retryOnce(() => backups.doc(kept).get())).exists; n++)
          kept = otherName(name, n);
        await retryOnce(() => backups.doc(kept).set({ name: kept, text }));
        return kept;
      } catch {
        // Too large for one document, or no room in the account.
        return null;
      }
    },
    saveMeta: (meta) =>
      write('meta', async () => {
        await keepUnreadableAside();
        await project.set(meta);
      }),
    setAside() {
      unreadable = true;
    },
    saveContent: (id, html) => write(`d/${id}`, () => docs.doc(id).set({ html })),
    saveSnaps: (id, list) => write(`s/${id}`, () => snapLists.doc(id).set({ list })),
    async deleteContent(id) {
      await Promise.all([
        write(`d/${id}`, () => docs.doc(id).delete()),
        write(`s/${id}`, () => snapLists.doc(id).delete()),
      ]);
    },
  };
}
