import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { blankTemplate } from '../../../frontend/core/templates';
import type { StorageBackend } from '../../../frontend/core/storage/backend';
import { createCloudBackend } from '../../../frontend/core/storage/cloud';
import { openDiskBackend } from '../../../frontend/core/storage/disk';
import { createLocalBackend } from '../../../frontend/core/storage/local';
import { memoryDatabase, memoryFileService } from './storage-fakes';

type Place = 'meta' | 'doc' | 'snap';

interface Harness {
  open(): Promise<StorageBackend>;
  /** Put a stored value in place, as the backend itself would store it. */
  put(place: Place, id: string, value: unknown): void;
  /** The stored value of place, parsed; undefined when nothing is stored. */
  read(place: Place, id?: string): unknown;
}

function localHarness(): Harness {
  const key = (place: Place, id = '') =>
    place === 'meta' ? 'mirel:proj-main' : `mirel:proj-main/${place}/${id}`;
  return {
    open: async () => createLocalBackend(),
    put: (place, id, value) => localStorage.setItem(key(place, id), JSON.stringify(value)),
    read(place, id) {
      const text = localStorage.getItem(key(place, id));
      if (text === null) return undefined;
      // Stored as compact JSON: the text is exactly the standard serialisation.
      expect(JSON.stringify(JSON.parse(text))).toBe(text);
      return JSON.parse(text);
    },
  };
}

function diskHarness(): Harness {
  const disk = memoryFileService();
  const path = (place: Place, id = '') =>
    place === 'meta' ? 'projects/main/project.json' : `projects/main/${place}s/${id}.json`;
  return {
    open: () => openDiskBackend(disk.fs),
    put: (place, id, value) => disk.files.set(path(place, id), JSON.stringify(value)),
    read(place, id) {
      const text = disk.files.get(path(place, id));
      if (text === undefined) return undefined;
      expect(JSON.stringify(JSON.parse(text))).toBe(text);
      return JSON.parse(text);
    },
  };
}

function cloudHarness(): Harness {
  const cloud = memoryDatabase();
  const path = (place: Place, id = '') =>
    place === 'meta' ? 'data/users/u1/proj-main' : `data/users/u1/proj-main/${place}s/${id}`;
  return {
    open: async () => createCloudBackend(cloud.db, 'u1'),
    put: (place, id, value) => cloud.stored.set(path(place, id), value),
    read: (place, id) => cloud.stored.get(path(place, id)),
  };
}

const harnesses = { local: localHarness, disk: diskHarness, cloud: cloudHarness };

function project() {
  const { meta } = blankTemplate('Tide', 'Ann');
  const [chapter] = meta.nodes[meta.draftId].children;
  const [scene] = meta.nodes[chapter].children;
  return { meta, chapter, scene };
}

beforeEach(() => localStorage.clear());
afterEach(() => localStorage.clear());

describe.each(Object.entries(harnesses))('the %s backend', (kind, makeHarness) => {
  it('stores the record, a document and a snapshot list in their shapes and loads them back', async () => {
    const h = makeHarness();
    const backend = await h.open();
    const { meta, scene } = project();
    const list = [{ at: 5, title: '', html: '<p>Old</p>' }];
    await backend.saveMeta(meta);
    await backend.saveContent(scene, '<p>Salt</p>');
    await backend.saveSnaps(scene, list);

    expect(backend.kind).toBe(kind);
    expect(h.read('meta')).toEqual(meta);
    expect(h.read('doc', scene)).toEqual({ html: '<p>Salt</p>' });
    expect(h.read('snap', scene)).toEqual({ list });
    const loaded = await (await h.open()).loadProject();
    expect(loaded).toEqual({ meta, contents: { [scene]: '<p>Salt</p>' }, snaps: { [scene]: list } });
  });

  it('loads a document without html as an empty text and leaves out an absent one', async () => {
    const h = makeHarness();
    const { meta, chapter, scene } = project();
    h.put('meta', '', meta);
    h.put('doc', scene, {});
    const loaded = await (await h.open()).loadProject();
    expect(loaded?.contents).toEqual({ [scene]: '' });
    expect(loaded?.contents).not.toHaveProperty(chapter);
  });

  it('removes the document and the snapshot list of a node', async () => {
    const h = makeHarness();
    const backend = await h.open();
    const { scene } = project();
    await backend.saveContent(scene, '<p>x</p>');
    await backend.saveSnaps(scene, []);
    await backend.deleteContent(scene);
    expect([h.read('doc', scene), h.read('snap', scene)]).toEqual([undefined, undefined]);
  });

  it('loads nothing when no project is stored', async () => {
    expect(await (await makeHarness().open()).loadProject()).toBeNull();
  });
});

it.each([
  ['local', undefined, false],
  ['disk', undefined, false],
  ['cloud', [], true],
] as const)(
  'the %s backend loads a stored empty snapshot list as %j and an outline-less document: %s',
  async (kind, emptyList, loadsStray) => {
    const h = harnesses[kind]();
    const { meta, scene } = project();
    h.put('meta', '', meta);
    h.put('snap', scene, { list: [] });
    h.put('doc', 'stray', { html: '<p>lost</p>' });
    const loaded = await (await h.open()).loadProject();
    expect(loaded?.snaps?.[scene]).toEqual(emptyList);
    expect('stray' in (loaded?.contents ?? {})).toBe(loadsStray);
  },
);

describe('an unreadable stored project', () => {
  // Each kind: how to store a raw outline text, and the stored names with their texts.
  const kinds = {
    local() {
      return {
        open: async () => createLocalBackend(),
        putOutline: (text: string) => localStorage.setItem('mirel:proj-main', text),
        stored: () => new Map(Object.entries(localStorage) as [string, string][]),
      };
    },
    disk() {
      const disk = memoryFileService();
      return {
        open: () => openDiskBackend(disk.fs),
        putOutline: (text: string) => disk.files.set('projects/main/project.json', text),
        stored: () => disk.files,
        disk,
      };
    },
  };
  const cases = (['local', 'disk'] as const).flatMap((kind) => [
    [kind, 'not valid JSON', '{"nodes": {"a'],
    [kind, 'without nodes', '{"title":"Tide"}'],
  ]) as ['local' | 'disk', string, string][];

  it.each(cases)(
    'in the %s backend, %s, is kept aside before the first outline write',
    async (kind, _, text) => {
      const h = kinds[kind]();
      h.putOutline(text);
      const backend = await h.open();
      const loaded = await backend.loadProject();
      expect(loaded === null || !('nodes' in loaded.meta)).toBe(true);

      const { meta } = project();
      await backend.saveMeta(meta);
      await backend.saveMeta(meta);
      const aside = [...h.stored()].filter(([name]) => name.includes('unreadable'));
      expect(aside.map(([, kept]) => kept)).toEqual([text]);
      const [[name]] = aside;
      expect(name).toMatch(
        kind === 'local'
          ? /^mirel:proj-main\.unreadable-\d+$/
          : /^projects\/main\/project\.unreadable-\d+\.json$/,
      );
    },
  );

  it.each(['local', 'disk'] as const)('in the %s backend, missing, leaves nothing aside', async (kind) => {
    const h = kinds[kind]();
    const backend = await h.open();
    expect(await backend.loadProject()).toBeNull();
    await backend.saveMeta(project().meta);
    expect([...h.stored().keys()].filter((name) => name.includes('unreadable'))).toEqual([]);
  });

  it('on disk, is not overwritten when it cannot be renamed aside', async () => {
    const h = kinds.disk();
    h.putOutline('{oops');
    const backend = await h.open();
    await backend.loadProject();
    h.disk.fail('rename', 'projects/main/project.json');
    await expect(backend.saveMeta(project().meta)).rejects.toThrow('rename failed');
    expect(h.disk.files.get('projects/main/project.json')).toBe('{oops');

    await backend.saveMeta(project().meta);
    expect([...h.disk.files.values()]).toContain('{oops');
  });

  it('in browser storage, is not overwritten when there is no room to copy it aside', async () => {
    const h = kinds.local();
    h.putOutline('{oops');
    const backend = await h.open();
    await backend.loadProject();
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    await expect(backend.saveMeta(project().meta)).rejects.toThrow('Browser storage is full or blocked.');
    setItem.mockRestore();
    expect(localStorage.getItem('mirel:proj-main')).toBe('{oops');
  });
});
