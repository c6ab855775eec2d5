// In-memory stand-ins for the desktop host's file service and the embedding host's database.
import type { HostFileService } from '../../../frontend/core/host/services';
import type { CloudDatabase, CloudDocument } from '../../../frontend/core/storage/cloud';

type FileOp = 'mkdir' | 'exists' | 'read' | 'write' | 'rename' | 'remove';

/** Where the desktop folder keeps the project's outline, a document and its snapshot list. */
export const diskPaths = {
  meta: 'projects/main/project.json',
  doc: (id: string) => `projects/main/docs/${id}.json`,
  snap: (id: string) => `projects/main/snaps/${id}.json`,
};

/**
 * A file service over a map of paths to texts (a disk left by an earlier run, or an empty one);
 * `fail(op, path)` makes the next such call reject, `crashAfter(n)` stops every call after the next n.
 * A call for several files goes through them one by one, as a host cut short may leave them.
 */
export function memoryFileService(files = new Map<string, string>()) {
  const folders = new Set<string>();
  const log: string[] = [];
  const faults = new Set<string>();
  let callsLeft = Infinity;

  async function step(op: FileOp, path: string) {
    // Two turns of the event loop, so that unordered writes would interleave.
    await Promise.resolve();
    await Promise.resolve();
    if (callsLeft-- <= 0) throw new Error('The program is gone.');
    log.push(`${op} ${path}`);
    if (faults.delete(`${op} ${path}`)) throw new Error(`${op} failed: ${path}`);
  }

  const fs: HostFileService = {
    async mkdir(path) {
      await step('mkdir', path);
      folders.add(path);
    },
    async exists(path) {
      await step('exists', path);
      return files.has(path);
    },
    async readTextFile(path) {
      await step('read', path);
      const text = files.get(path);
      if (text === undefined) throw new Error(`No such file: ${path}`);
      return text;
    },
    async writeTextFile(path, text) {
      await step('write', path);
      files.set(path, text);
    },
    async writeTextFiles(list, options) {
      for (const { path, text } of list) await fs.writeTextFile(path, text, options);
    },
    async rename(oldPath, newPath) {
      await step('rename', oldPath);
      const text = files.get(oldPath);
      if (text === undefined) throw new Error(`No such file: ${oldPath}`);
      files.delete(oldPath);
      files.set(newPath, text);
    },
    async renameFiles(list, options) {
      for (const { oldPath, newPath } of list)
        await fs.rename(oldPath, newPath, {
          oldPathBaseDir: options.baseDir,
          newPathBaseDir: options.baseDir,
        });
    },
    async remove(path) {
      await step('remove', path);
      files.delete(path);
    },
  };

  return {
    fs,
    files,
    folders,
    log,
    fail: (op: FileOp, path: string) => faults.add(`${op} ${path}`),
    crashAfter: (calls: number) => void (callsLeft = calls),
  };
}

/**
 * A document database over a map of paths to stored objects (those of an earlier run, or none);
 * `failNext` queues failures of the next calls, `refuse` fails every write below a path, and
 * `crashAfter(n)` stops every call after the next n.
 */
export function memoryDatabase(stored = new Map<string, unknown>()) {
  const failures: unknown[] = [];
  const refused = new Map<string, unknown>();
  let calls = 0;
  let callsLeft = Infinity;

  async function call<T>(act: () => T, writing?: string): Promise<T> {
    await Promise.resolve();
    if (callsLeft-- <= 0) throw new Error('The page is gone.');
    calls++;
    if (failures.length > 0) throw failures.shift();
    for (const [prefix, error] of refused) if (writing?.startsWith(prefix)) throw error;
    return act();
  }

  function doc(path: string): CloudDocument {
    return {
      get: () => call(() => ({ exists: stored.has(path), data: () => structuredClone(stored.get(path)) })),
      set: (data) => call(() => void stored.set(path, structuredClone(data)), path),
      delete: () => call(() => void stored.delete(path), path),
      collection: (name) => ({
        doc: (id) => doc(`${path}/${name}/${id}`),
        limit: (count) => ({
          get: () =>
            call(() => ({
              docs: [...stored.keys()]
                .filter(
                  (key) =>
                    key.startsWith(`${path}/${name}/`) &&
                    !key.slice(path.length + name.length + 2).includes('/'),
                )
                .slice(0, count)
                .map((key) => ({ id: key.split('/').pop()!, data: () => structuredClone(stored.get(key)) })),
            })),
        }),
      }),
    };
  }

  const db: CloudDatabase = { doc };
  return {
    db,
    stored,
    failNext: (...errors: unknown[]) => failures.push(...errors),
    refuse: (prefix: string, error: unknown) => void refused.set(prefix, error),
    crashAfter: (count: number) => void (callsLeft = count),
    get calls() {
      return calls;
    },
  };
}

/** Make an error as the embedding host's database reports one. */
export function dbError(code: string, message = '') {
  return Object.assign(new Error(message), { code });
}

/** An embedding host's capability object offering the database and a user with the given id. */
export function embeddingHost(db: CloudDatabase, uid: string) {
  return {
    use: async (name: string) => (name === 'db' ? db : name === 'user' ? { id: async () => uid } : false),
  };
}
