// Replacing the writer's project: the earlier one is kept first, and the new one reaches storage
// whole or not at all.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { plainCopy } from '../../../frontend/core/storage/backend';
import { blankTemplate, novelTemplate } from '../../../frontend/core/templates';
import { buildProject, folder, text } from '../fixtures';
import { dbError, embeddingHost, memoryDatabase, memoryFileService } from './storage-fakes';
import { loadCore } from './load-core';

const env = vi.hoisted(() => ({ files: null as unknown }));
vi.mock('../../../frontend/core/host/desktop', () => ({ loadFileService: async () => env.files }));

type Kind = 'local' | 'disk' | 'cloud';
type TestWindow = Window & { claude?: unknown };

// The unload guards of the pages loaded so far: a new page takes the place of the last one.
const guards: EventListenerOrEventListenerObject[] = [];

/** Load the core afresh, as a page load does. */
async function page() {
  for (const guard of guards.splice(0)) window.removeEventListener('beforeunload', guard);
  const listen = vi.spyOn(window, 'addEventListener');
  const core = await loadCore();
  for (const [type, listener] of listen.mock.calls) if (type === 'beforeunload') guards.push(listener);
  listen.mockRestore();
  return core;
}

type Core = Awaited<ReturnType<typeof page>>;

function projectOf(core: Core) {
  return plainCopy({ meta: core.metaForSaving(), contents: core.store.contents, snaps: core.store.snaps });
}

const leave = () => {
  const event = new Event('beforeunload', { cancelable: true });
  window.dispatchEvent(event);
  return event.defaultPrevented;
};

/** What a kept copy's home holds, and a way to make keeping one fail altogether. */
interface Home {
  copies(): Map<string, string>;
  breakCopies(): void;
  stored(): Map<string, string>;
}

function home(kind: Kind): Home {
  if (kind === 'disk') {
    const disk = memoryFileService();
    env.files = disk.fs;
    window.__tessalineHost = { invoke: async () => null };
    const copies = () =>
      new Map(
        [...disk.files]
          .filter(([path]) => path.startsWith('backups/'))
          .map(([path, text]) => [path.slice('backups/'.length), text]),
      );
    return {
      copies,
      breakCopies: () => {
        // A full disk: the copy's temporary file cannot be written.
        const writeTextFile = disk.fs.writeTextFile;
        disk.fs.writeTextFile = async (path, text, options) => {
          if (path.startsWith('backups/')) throw new Error(`cannot write ${path}: No space left on device`);
          return writeTextFile(path, text, options);
        };
      },
      stored: () => new Map([...disk.files].filter(([path]) => path.startsWith('projects/'))),
    };
  }
  if (kind === 'cloud') {
    const cloud = memoryDatabase();
    const host = embeddingHost(cloud.db, 'u1');
    const downloads = { save: vi.fn(async () => {}) };
    (window as TestWindow).claude = {
      use: async (name: string) => (name === 'downloads' ? downloads : host.use(name)),
    };
    const prefix = 'data/users/u1/proj-main/backups/';
    return {
      copies: () =>
        new Map(
          [...cloud.stored]
            .filter(([path]) => path.startsWith(prefix))
            .map(([path, value]) => [path.slice(prefix.length), (value as { text: string }).text]),
        ),
      breakCopies: () => {
        // The account refuses the side document, and the writer declines the save prompt.
        cloud.refuse(prefix, dbError('resource-exhausted', 'Document too large'));
        downloads.save.mockRejectedValue(dbError('declined'));
      },
      stored: () =>
        new Map(
          [...cloud.stored]
            .filter(([path]) => !path.startsWith(prefix))
            .map(([path, value]) => [path, JSON.stringify(value)]),
        ),
    };
  }
  const entries = () => Object.entries(localStorage) as [string, string][];
  return {
    copies: () =>
      new Map(
        entries()
          .filter(([key]) => key.startsWith('mirel:backups/'))
          .map(([key, text]) => [key.slice('mirel:backups/'.length), text]),
      ),
    breakCopies: () => {
      // No room for the side key, and the browser will not make the download either.
      const setItem = Storage.prototype.setItem;
      vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key, value) {
        if (key.startsWith('mirel:backups/')) throw new DOMException('full', 'QuotaExceededError');
        setItem.call(this, key, value);
      });
      URL.createObjectURL = () => {
        throw new Error('Downloads are blocked.');
      };
    },
    stored: () => new Map(entries().filter(([key]) => key.startsWith('mirel:proj-main'))),
  };
}

const messages: Record<Kind, RegExp> = {
  disk: /^Your earlier project is kept as “(.+)” in the backups folder\.$/,
  local: /^Your earlier project is kept in this browser as “(.+)”\.$/,
  cloud: /^Your earlier project is kept in your account as “(.+)”\.$/,
};

/** A page with the writer's own project "Tide", typed into. */
async function pageWithProject() {
  const built = buildProject(
    { manuscript: [folder('Chapter', {}, [text('Dawn', { html: '<p>Grey light.</p>' })])] },
    'Tide: a novel',
  );
  const core = await page();
  await core.openProject();
  expect(await core.startProject({ meta: built.meta, contents: built.contents })).toBe('');
  core.setContent(built.id('Dawn'), '<p>Grey light on the water.</p>');
  core.takeSnapshot(built.id('Dawn'));
  return { core, id: built.id };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 11, 19, 11, 38, 5));
  localStorage.clear();
});

afterEach(async () => {
  await vi.runAllTimersAsync();
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete window.__tessalineHost;
  delete (window as TestWindow).claude;
});

describe.each(['disk', 'local', 'cloud'] as const)('replacing the writer’s project in %s storage', (kind) => {
  it('keeps the earlier project first, byte for byte as its export, under its name and time', async () => {
    const place = home(kind);
    const { core } = await pageWithProject();
    const tide = core.backupJson();
    const tideProject = projectOf(core);

    const created = await core.startProject(novelTemplate('Ebb'));
    expect(created).toMatch(messages[kind]);
    expect(created).toContain('“Tide a novel 2026-12-19 11-38-05 backup.json”');
    expect(place.copies()).toEqual(new Map([['Tide a novel 2026-12-19 11-38-05 backup.json', tide]]));
    const ebb = core.backupJson();

    // The kept copy opens again as a backup; a second copy within the same second takes another name.
    const opened = await core.importBackup(tide);
    expect(opened).toContain('“Ebb 2026-12-19 11-38-05 backup.json”');
    expect(projectOf(core)).toEqual(tideProject);
    expect(await core.importBackup(tide)).toContain('“Tide a novel 2026-12-19 11-38-05 backup (2).json”');
    expect(place.copies().get('Ebb 2026-12-19 11-38-05 backup.json')).toBe(ebb);
    expect(place.copies().get('Tide a novel 2026-12-19 11-38-05 backup (2).json')).toBe(tide);
  });

  it('replaces nothing when the copy cannot be kept, and says why', async () => {
    const place = home(kind);
    const { core } = await pageWithProject();
    await vi.runAllTimersAsync();
    const before = projectOf(core);
    const stored = place.stored();
    place.breakCopies();

    for (const replace of [
      () => core.startProject(blankTemplate('Ebb')),
      () => core.importBackup(JSON.stringify({ meta: blankTemplate('Ebb').meta })),
    ]) {
      await expect(replace()).rejects.toThrow(
        /^Your project could not be kept as a backup, so nothing was replaced\./,
      );
      await vi.runAllTimersAsync();
      expect(projectOf(core)).toEqual(before);
      expect(place.stored()).toEqual(stored);
      expect(core.store.save.state).toBe('saved');
    }
  });
});

it('hands the earlier project over as the exported backup file where the browser has no room for it', async () => {
  const place = home('local');
  const { core } = await pageWithProject();
  const tide = core.backupJson();
  const setItem = Storage.prototype.setItem;
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key, value) {
    if (key.startsWith('mirel:backups/')) throw new DOMException('full', 'QuotaExceededError');
    setItem.call(this, key, value);
  });
  const offered: { name: string; blob: Blob }[] = [];
  URL.createObjectURL = (blob) => `blob:${offered.push({ name: '', blob: blob as Blob })}`;
  URL.revokeObjectURL = () => {};
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    offered[offered.length - 1].name = this.download;
  });

  expect(await core.startProject(novelTemplate('Ebb'))).toBe(
    'Your earlier project was saved as “Tide a novel backup.json”.',
  );
  expect(offered.map(({ name }) => name)).toEqual(['Tide a novel backup.json']);
  expect(await offered[0].blob.text()).toBe(tide);
  expect(place.copies().size).toBe(0);
  expect(core.store.meta!.title).toBe('Ebb');
});

it('keeps nothing when the sample is replaced', async () => {
  const place = home('disk');
  const core = await page();
  await core.openProject();
  expect(await core.startProject(novelTemplate('Ebb'))).toBe('');
  expect(place.copies().size).toBe(0);
});

describe('a whole write cut off part-way', () => {
  // The stored project: three scenes. The backup shares two of their nodes, with other texts,
  // drops one and adds two.
  function projects() {
    const earlier = buildProject(
      {
        manuscript: [
          text('One', { html: '<p>one before</p>' }),
          text('Two', { html: '<p>two before</p>' }),
          text('Three', { html: '<p>three before</p>' }),
        ],
      },
      'Earlier',
    );
    const next = plainCopy(earlier);
    const meta = next.meta;
    meta.title = 'Next';
    const three = earlier.id('Three');
    meta.nodes[meta.draftId].children = meta.nodes[meta.draftId].children.filter((id) => id !== three);
    delete meta.nodes[three];
    delete next.contents[three];
    next.contents[earlier.id('One')] = '<p>one after</p>';
    next.contents[earlier.id('Two')] = '<p>two after</p>';
    for (const id of ['aaaaaaaaa1', 'aaaaaaaaa2']) {
      meta.nodes[id] = { ...meta.nodes[earlier.id('One')], id, title: id };
      meta.nodes[meta.draftId].children.push(id);
      next.contents[id] = `<p>new ${id}</p>`;
    }
    const backup = JSON.stringify({ tessaline: 1, meta, contents: next.contents, snaps: {} });
    return { earlier, next, backup };
  }

  /** Storage that the page reaches, kept across pages, and cut off after a number of calls. */
  interface Medium {
    snapshot(): unknown;
    attach(saved: unknown): { calls: () => number; crashAfter: (calls: number) => void };
  }

  const media: Record<'disk' | 'cloud', Medium> = {
    disk: {
      snapshot: () => new Map(memoryFiles),
      attach(saved) {
        window.__tessalineHost = { invoke: async () => null };
        memoryFiles = saved as Map<string, string>;
        const disk = memoryFileService(memoryFiles);
        env.files = disk.fs;
        return { calls: () => disk.log.length, crashAfter: disk.crashAfter };
      },
    },
    cloud: {
      snapshot: () => new Map(memoryDocs),
      attach(saved) {
        memoryDocs = saved as Map<string, unknown>;
        const cloud = memoryDatabase(memoryDocs);
        (window as TestWindow).claude = embeddingHost(cloud.db, 'u1');
        return { calls: () => cloud.calls, crashAfter: cloud.crashAfter };
      },
    },
  };
  let memoryFiles = new Map<string, string>();
  let memoryDocs = new Map<string, unknown>();

  it.each(['disk', 'cloud'] as const)(
    'always starts again in %s storage as the earlier project or the new one, whole, wherever it stopped',
    async (kind) => {
      const medium = media[kind];
      const { earlier, next, backup } = projects();
      medium.attach(new Map());
      const first = await page();
      await first.openProject();
      await first.startProject({ meta: earlier.meta, contents: earlier.contents });
      const stored = medium.snapshot();

      // How many storage calls the replacement takes when nothing stops it.
      const counted = medium.attach(medium.snapshot());
      const full = await page();
      await full.openProject();
      const before = counted.calls();
      await full.importBackup(backup);
      const total = counted.calls() - before;
      expect(total).toBeGreaterThan(10);

      const outcomes = new Set<string>();
      for (let cut = 0; cut <= total; cut++) {
        const dying = medium.attach(new Map(stored as Map<string, never>));
        const core = await page();
        await core.openProject();
        dying.crashAfter(cut);
        await core.importBackup(backup).catch(() => undefined);
        await vi.runAllTimersAsync();

        medium.attach(medium.snapshot());
        const after = await page();
        await after.openProject();
        await after.readAllTexts();
        const { title } = after.store.meta!;
        const expected = title === 'Earlier' ? earlier : next;
        expect(plainCopy(after.store.contents), `cut after ${cut} calls`).toEqual(expected.contents);
        expect(Object.keys(after.store.meta!.nodes).sort()).toEqual(Object.keys(expected.meta.nodes).sort());
        expect(after.store.save, `cut after ${cut} calls`).toEqual({ state: 'saved', error: '' });
        outcomes.add(title);
      }
      expect(outcomes).toEqual(new Set(['Earlier', 'Next']));
    },
  );
});

describe('while a whole write runs', () => {
  it('keeps the header on "Saving", the page held and a close waiting, whatever is typed meanwhile', async () => {
    const { core, id } = await pageWithProject();
    await vi.runAllTimersAsync();
    const backend = core.getActiveBackend()!;
    const saveProject = backend.saveProject.bind(backend);
    let finish!: () => void;
    vi.spyOn(backend, 'saveProject').mockImplementationOnce(async (...args) => {
      await new Promise<void>((resolve) => (finish = resolve));
      return saveProject(...args);
    });
    const whole = core.saveNow();
    core.setContent(id('Dawn'), '<p>A word.</p>');
    let closed = false;
    void core.writePendingNow().then(() => (closed = true));
    await vi.advanceTimersByTimeAsync(5000);
    expect(core.store.save.state).toBe('saving');
    expect(leave()).toBe(true);
    expect(closed).toBe(false);

    finish();
    await whole;
    await vi.runAllTimersAsync();
    expect(closed).toBe(true);
    expect(core.store.save.state).toBe('saved');
    expect(leave()).toBe(false);
    expect(JSON.parse(localStorage.getItem(`mirel:proj-main/doc/${id('Dawn')}`)!).html).toBe(
      '<p>A word.</p>',
    );
  });
});

it('reports at start-up how many documents the outline names that storage lacks, until a whole save', async () => {
  const built = buildProject({
    manuscript: [text('One', { html: '<p>1</p>' }), text('Two', { html: '<p>2</p>' }), text('Three')],
  });
  const core = await page();
  await core.openProject();
  await core.startProject({ meta: built.meta, contents: built.contents });
  // A text without a document of its own is stored empty, so only lost files count.
  expect(localStorage.getItem(`mirel:proj-main/doc/${built.id('Three')}`)).toBe('{"html":""}');
  localStorage.removeItem(`mirel:proj-main/doc/${built.id('One')}`);
  localStorage.removeItem(`mirel:proj-main/doc/${built.id('Two')}`);

  const reopened = await page();
  await reopened.openProject();
  const missing = {
    state: 'error',
    error: '2 documents of your project are missing from storage and open empty.',
  };
  expect(reopened.store.save).toEqual(missing);
  reopened.setContent(built.id('Three'), '<p>3</p>');
  await vi.runAllTimersAsync();
  expect(reopened.store.save).toEqual(missing);

  await reopened.saveNow();
  expect(reopened.store.save).toEqual({ state: 'saved', error: '' });
  const again = await page();
  await again.openProject();
  expect(again.store.save.state).toBe('saved');
});
