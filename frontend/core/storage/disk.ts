// The desktop folder backend: the project as JSON files under the application-data folder,
// reached only through the host's file service.
import { messageOf } from '../failure';
import { loadFileService } from '../host/desktop';
import { appData, type HostFileService } from '../host/services';
import type { Contents, ProjectMeta, SnapshotMap } from '../types';
import { isStorableId } from '../validate';
import {
  documentText,
  hasNodes,
  inBatches,
  otherName,
  storedSnapshots,
  type LoadedTexts,
  type StorageBackend,
} from './backend';
import { queueWhole, queueWrite, type WriteChains } from './chain';

const folder = 'projects/main';
const metaPath = `${folder}/project.json`;
// Lists the files of a whole-project write once all of them are written beside their places:
// from the moment it is stored, the new project is the stored one, and a start after a crash
// finishes moving them into place.
const incomingPath = `${folder}/incoming.json`;
const backupsFolder = 'backups';
const inAppData = { baseDir: appData } as const;
const renameInAppData = { oldPathBaseDir: appData, newPathBaseDir: appData } as const;

/** The file service and the write chains that the disk helpers work through. */
export interface DiskFolder {
  fs: HostFileService;
  chains: WriteChains;
}

/** Read and parse the JSON file at path; null when it is missing, unreadable or not JSON. */
export async function readJsonFile(disk: DiskFolder, path: string): Promise<unknown> {
  // A missing file fails to read: no existence check first, which would double a load's calls.
  try {
    return JSON.parse(await disk.fs.readTextFile(path, inAppData)) as unknown;
  } catch {
    return null;
  }
}

// Write beside the file, then rename over it: the file is always the whole old or the whole new text.
async function replaceFile(disk: DiskFolder, path: string, text: string): Promise<void> {
  await disk.fs.writeTextFile(`${path}.tmp`, text, inAppData);
  await disk.fs.rename(`${path}.tmp`, path, renameInAppData);
}

/** Write value as compact JSON to the file at path, after every earlier write of that path. */
export async function writeJsonFile(disk: DiskFolder, path: string, value: unknown): Promise<void> {
  const text = JSON.stringify(value);
  return queueWrite(disk.chains, path, () => replaceFile(disk, path, text));
}

/** The files of a whole write: each to be taken from its `.next` name, the outline last; then those to remove. */
interface Incoming {
  files: string[];
  gone: string[];
}

function isIncoming(value: unknown): value is Incoming {
  const { files, gone } = (value ?? {}) as Partial<Incoming>;
  const paths = (list: unknown) => Array.isArray(list) && list.every((path) => typeof path === 'string');
  return paths(files) && paths(gone);
}

const incomingName = (path: string) => `${path}.next`;

// How many files go to the host in one call of a whole write: the calls run side by side on its
// worker threads, and each flushes its files and folders to the disk together.
const filesPerCall = 64;

// Split items into the groups that go to the host in one call each.
function inGroups<T>(items: T[]): T[][] {
  const groups: T[][] = [];
  for (let i = 0; i < items.length; i += filesPerCall) groups.push(items.slice(i, i + filesPerCall));
  return groups;
}

// Wait for every call, then fail with the first failure: nothing of a failed write is still running.
async function allDone(calls: Promise<unknown>[]): Promise<void> {
  const failed = (await Promise.allSettled(calls)).find(
    (result): result is PromiseRejectedResult => result.status === 'rejected',
  );
  if (failed) throw failed.reason;
}

// Move every written file into place, the outline last, and remove what only the earlier outline
// named. After a crash some files are in place already: those are skipped, so that this can run
// again until it is done.
async function completeIncoming(disk: DiskFolder, incoming: Incoming, afterCrash: boolean): Promise<void> {
  const { fs } = disk;
  const place = async (paths: string[]) => {
    const there = afterCrash
      ? await Promise.all(paths.map((path) => fs.exists(incomingName(path), inAppData)))
      : paths.map(() => true);
    const renames = paths
      .filter((_, i) => there[i])
      .map((path) => ({ oldPath: incomingName(path), newPath: path }));
    await allDone(inGroups(renames).map((group) => fs.renameFiles(group, inAppData)));
  };
  await place(incoming.files.slice(0, -1));
  await place(incoming.files.slice(-1));
  await inBatches(incoming.gone, async (path) => {
    if (await fs.exists(path, inAppData)) await fs.remove(path, inAppData);
  });
  await fs.remove(incomingPath, inAppData);
}

const damaged = Symbol('damaged');

// Read a document or snapshot file as shape makes it. A file that is there but cannot be read, parsed
// or shaped is renamed aside before anything can be written over it, and reads as damaged. A file
// that is `usually` there is read at once, and asked after only when that fails: one call, not two.
async function readOrKeepAside<T>(
  disk: DiskFolder,
  path: string,
  shape: (value: unknown) => T | null,
  usually: boolean,
): Promise<T | null | typeof damaged> {
  const there = () => disk.fs.exists(path, inAppData).catch(() => false);
  if (!usually && !(await there())) return null;
  let text: string | null = null;
  try {
    text = await disk.fs.readTextFile(path, inAppData);
  } catch {
    if (usually && !(await there())) return null;
  }
  try {
    const value = text === null ? null : shape(JSON.parse(text));
    if (value !== null) return value;
  } catch {
    // Kept aside below, like a file of the wrong shape.
  }
  await disk.fs.rename(path, path.replace(/\.json$/, `.damaged-${Date.now()}.json`), renameInAppData);
  return damaged;
}

/** Remove the file at path, after every earlier write of that path; a missing file is no failure. */
export function removeFile(disk: DiskFolder, path: string): Promise<void> {
  return queueWrite(disk.chains, path, async () => {
    if (await disk.fs.exists(path, inAppData)) await disk.fs.remove(path, inAppData);
  });
}

/**
 * Make the backend that keeps the project in the project folder. The folder is made (again) by
 * every load and whole write: one that cannot be used fails them, and nothing is stored elsewhere.
 */
export async function openDiskBackend(fs?: HostFileService): Promise<StorageBackend> {
  const files = fs ?? (await loadFileService());
  const makeFolders = async () => {
    try {
      await files.mkdir(`${folder}/docs`, { ...inAppData, recursive: true });
      await files.mkdir(`${folder}/snaps`, { ...inAppData, recursive: true });
    } catch (error) {
      throw new Error(`The project folder cannot be used. ${messageOf(error)}`.trim(), { cause: error });
    }
  };
  const disk: DiskFolder = { fs: files, chains: new Map() };
  const docPath = (id: string) => `${folder}/docs/${id}.json`;
  const snapPath = (id: string) => `${folder}/snaps/${id}.json`;
  // A project.json that exists but cannot be opened is renamed aside before the first outline
  // write, so that a damaged project is never replaced without a trace.
  let unreadable = false;
  // Every document file of the ids side by side, each one's text before its snapshot list.
  const readTexts = async (ids: string[]): Promise<LoadedTexts> => {
    const stored = await Promise.all(
      ids.map(async (id) => {
        const doc = await readOrKeepAside(disk, docPath(id), documentText, true);
        const list = await readOrKeepAside(disk, snapPath(id), storedSnapshots, false);
        return { doc, list };
      }),
    );
    const contents: Contents = {};
    const snaps: SnapshotMap = {};
    const damagedIds: string[] = [];
    ids.forEach((id, i) => {
      const { doc, list } = stored[i];
      if (doc === damaged || list === damaged) damagedIds.push(id);
      if (typeof doc === 'string') contents[id] = doc;
      if (Array.isArray(list) && list.length > 0) snaps[id] = list;
    });
    return { contents, snaps, ...(damagedIds.length > 0 && { damaged: damagedIds }) };
  };
  const keepUnreadableAside = async () => {
    if (!unreadable) return;
    await files.rename(metaPath, `${folder}/project.unreadable-${Date.now()}.json`, renameInAppData);
    unreadable = false;
  };

  return {
    kind: 'disk',
    async loadProject(first) {
      await makeFolders();
      const incoming = await readJsonFile(disk, incomingPath);
      if (isIncoming(incoming) && incoming.files.length > 0) await completeIncoming(disk, incoming, true);
      const record = await readJsonFile(disk, metaPath);
      if (!hasNodes(record)) {
        unreadable = await files.exists(metaPath, inAppData).catch(() => false);
        return null;
      }
      // An id that is no file name is refused when the project is checked: its files are never touched.
      const ids = Object.keys(record.nodes).filter(isStorableId);
      const wanted = first ? new Set(first(record)) : null;
      const read = readTexts(wanted ? ids.filter((id) => wanted.has(id)) : ids);
      const rest = wanted ? ids.filter((id) => !wanted.has(id)) : [];
      return {
        meta: record as ProjectMeta,
        ...(await read),
        ...(rest.length > 0 && { readRest: () => readTexts(rest) }),
      };
    },
    async saveMeta(meta) {
      const text = JSON.stringify(meta);
      return queueWrite(disk.chains, metaPath, async () => {
        await keepUnreadableAside();
        await replaceFile(disk, metaPath, text);
      });
    },
    saveProject({ meta, contents, snaps }, gone) {
      const written: [string, string][] = [
        ...Object.entries(contents).map(([id, html]): [string, string] => [
          docPath(id),
          JSON.stringify({ html }),
        ]),
        ...Object.entries(snaps ?? {}).map(([id, list]): [string, string] => [
          snapPath(id),
          JSON.stringify({ list }),
        ]),
        [metaPath, JSON.stringify(meta)],
      ];
      const incoming: Incoming = {
        files: written.map(([path]) => path),
        gone: gone.filter((id) => !meta.nodes[id]).flatMap((id) => [docPath(id), snapPath(id)]),
      };
      return queueWhole(disk.chains, async () => {
        await makeFolders();
        const next = written.map(([path, text]) => ({ path: incomingName(path), text }));
        await allDone(inGroups(next).map((group) => files.writeTextFiles(group, inAppData)));
        await keepUnreadableAside();
        await replaceFile(disk, incomingPath, JSON.stringify(incoming));
        await completeIncoming(disk, incoming, false);
      });
    },
    setAside() {
      unreadable = true;
    },
    async keepCopy(name, text) {
      await files.mkdir(backupsFolder, { ...inAppData, recursive: true });
      let kept = name;
      for (let n = 2; await files.exists(`${backupsFolder}/${kept}`, inAppData); n++)
        kept = otherName(name, n);
      await replaceFile(disk, `${backupsFolder}/${kept}`, text);
      return kept;
    },
    saveContent: (id, html) => writeJsonFile(disk, docPath(id), { html }),
    saveSnaps: (id, list) => writeJsonFile(disk, snapPath(id), { list }),
    async deleteContent(id) {
      await Promise.all([removeFile(disk, docPath(id)), removeFile(disk, snapPath(id))]);
    },
  };
}
