// The embedding host's database backend: the project as one document per user, with one
// sub-collection of document texts and one of snapshot lists.
import type { Contents, ProjectMeta, Snapshot, SnapshotMap } from '../types';
import { otherName, plainCopy, projectKey, storedHtml, type StorageBackend } from './backend';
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
// How many calls of a whole write are in flight at once.
const batchSize = 8;

async function inBatches<T>(items: T[], work: (item: T) => Promise<unknown>): Promise<void> {
  for (let i = 0; i < items.length; i += batchSize)
    await Promise.all(items.slice(i, i + batchSize).map(work));
}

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

/** Make the backend that keeps the project in the embedding host's database for user uid. */
export function createCloudBackend(db: CloudDatabase, uid: string): StorageBackend {
  const project = db.doc(`data/users/${uid}/${projectKey}`);
  const docs = project.collection('docs');
  const snapLists = project.collection('snaps');
  const backups = project.collection('backups');
  const chains: WriteChains = new Map();

  function write(key: string, call: () => Promise<unknown>): Promise<void> {
    return queueWrite(chains, key, async () => {
      await retryOnce(call);
    });
  }

  return {
    kind: 'cloud',
    async loadProject() {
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
      const { meta, contents, snaps } = plainCopy(whole);
      const removed = gone.filter((id) => !meta.nodes[id]);
      // The documents first and the outline last: until the outline is replaced the earlier
      // project is the stored one; what only it named goes after.
      return queueWhole(chains, async () => {
        await inBatches(Object.entries(contents), ([id, html]) =>
          retryOnce(() => docs.doc(id).set({ html })),
        );
        await inBatches(Object.entries(snaps ?? {}), ([id, list]) =>
          retryOnce(() => snapLists.doc(id).set({ list })),
        );
        await retryOnce(() => project.set(meta));
        await inBatches(removed, (id) =>
          Promise.all([retryOnce(() => docs.doc(id).delete()), retryOnce(() => snapLists.doc(id).delete())]),
        );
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
    saveMeta: (meta) => write('meta', () => project.set(meta)),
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
