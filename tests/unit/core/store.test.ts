import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { plainCopy } from '../../../frontend/core/storage/backend';
import { novelTemplate } from '../../../frontend/core/templates';
import { buildProject, folder, text } from '../fixtures';
import { dbError, diskPaths, embeddingHost, memoryDatabase, memoryFileService } from './storage-fakes';

const env = vi.hoisted(() => ({ files: null as unknown }));
vi.mock('../../../frontend/core/host/desktop', () => ({ loadFileService: async () => env.files }));

type Kind = 'local' | 'disk' | 'cloud';
type TestWindow = Window & { claude?: unknown };

/** Put the page into one of the three settings; give the stored names with their stored texts. */
function environment(kind: Kind): () => Map<string, string> {
  if (kind === 'disk') {
    const disk = memoryFileService();
    env.files = disk.fs;
    window.__tessalineHost = { invoke: async () => null };
    return () => disk.files;
  }
  if (kind === 'cloud') {
    const cloud = memoryDatabase();
    (window as TestWindow).claude = embeddingHost(cloud.db, 'u1');
    return () => new Map([...cloud.stored].map(([path, value]) => [path, JSON.stringify(value)]));
  }
  return () => new Map(Object.entries(localStorage) as [string, string][]);
}

const places: Record<Kind, { meta: string; doc: (id: string) => string; snap: (id: string) => string }> = {
  local: {
    meta: 'mirel:proj-main',
    doc: (id) => `mirel:proj-main/doc/${id}`,
    snap: (id) => `mirel:proj-main/snap/${id}`,
  },
  disk: diskPaths,
  cloud: {
    meta: 'data/users/u1/proj-main',
    doc: (id) => `data/users/u1/proj-main/docs/${id}`,
    snap: (id) => `data/users/u1/proj-main/snaps/${id}`,
  },
};

/** Load the core afresh, as a page load does. */
async function page() {
  vi.resetModules();
  const store = await import('../../../frontend/core/store.svelte');
  const ops = await import('../../../frontend/core/nodeops');
  const settings = await import('../../../frontend/core/settings');
  const backup = await import('../../../frontend/core/backup');
  return { ...store, ...ops, ...settings, ...backup };
}

/** A page with a stored project of one chapter holding two scenes. */
async function openedPage() {
  const built = buildProject({
    manuscript: [
      folder('Chapter', {}, [text('One', { html: '<p>one</p>' }), text('Two', { html: '<p>two</p>' })]),
    ],
  });
  const core = await page();
  await core.openProject();
  await core.startProject({ meta: built.meta, contents: built.contents });
  await vi.runAllTimersAsync();
  const backend = core.getActiveBackend()!;
  return { core, backend, id: built.id };
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});

afterEach(async () => {
  await vi.runAllTimersAsync();
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete window.__tessalineHost;
  delete (window as TestWindow).claude;
});

describe.each(['local', 'disk', 'cloud'] as const)(
  'a project edited through the store, in %s storage',
  (kind) => {
    it('is written with exactly the stored keys and shapes and loads back equal', async () => {
      const stored = environment(kind);
      const core = await page();
      await core.openProject();
      await core.startProject(novelTemplate('Tide', 'Ann'));
      const { store } = core;
      const meta = store.meta!;
      const scene = store.selected!;
      core.setContent(scene, '<p>The tide came in.</p>');
      const shore = core.createNode('text', { title: 'Shore' });
      core.setContent(shore, '<p>Salt and wind.</p>');
      core.takeSnapshot(shore);
      core.updateNode(shore, { synopsis: 'Wind', keywords: ['sea'] });
      const idea = Object.values(meta.nodes).find((node) => node.title === 'Story idea')!.id;
      core.moveToTrash(idea);
      core.emptyTrash();
      core.setTargets({ draft: 5000 });
      core.selectNode(scene);
      await vi.runAllTimersAsync();

      const savedMeta = core.metaForSaving();
      const expected = new Map([[places[kind].meta, JSON.stringify(savedMeta)]]);
      for (const [id, html] of Object.entries(store.contents)) {
        expected.set(places[kind].doc(id), JSON.stringify({ html }));
      }
      expected.set(places[kind].snap(shore), JSON.stringify({ list: plainCopy(store.snaps[shore]) }));
      expect(new Map([...stored()].sort())).toEqual(new Map([...expected].sort()));
      expect(store.save).toEqual({ state: 'saved', error: '' });

      const contents = plainCopy(store.contents);
      const snaps = plainCopy(store.snaps);
      const reloaded = await page();
      await reloaded.openProject();
      await reloaded.readAllTexts();
      expect(reloaded.store.hasProject).toBe(true);
      expect(plainCopy(reloaded.store.meta)).toEqual(savedMeta);
      expect(plainCopy(reloaded.store.contents)).toEqual(contents);
      expect(plainCopy(reloaded.store.snaps)).toEqual(snaps);
      expect(reloaded.store.selected).toBe(scene);
    });
  },
);

it('writes a new document empty before the outline that names it, so that it opens again without a report', async () => {
  environment('local');
  const core = await page();
  await core.openProject();
  await core.startProject(novelTemplate('Tide', 'Ann'));
  await vi.runAllTimersAsync();
  const written: string[] = [];
  const setItem = Storage.prototype.setItem;
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key, value) {
    written.push(key);
    setItem.call(this, key, value);
  });
  const added = core.createNode('text');
  core.createNode('folder');
  await vi.runAllTimersAsync();
  expect(written).toEqual([places.local.doc(added), places.local.meta]);

  const reopened = await page();
  await reopened.openProject();
  expect(reopened.store.save).toEqual({ state: 'saved', error: '' });
  expect(reopened.store.contents[added]).toBe('');
});

it('writes the outline as it stands after each kind of change, every node written before as well', async () => {
  const stored = environment('local');
  const core = await page();
  await core.openProject();
  await core.startProject(novelTemplate('Tide', 'Ann'));
  const { store } = core;
  const meta = store.meta!;
  const scene = store.selected!;
  const chapter = meta.nodes[meta.draftId].children[0];
  const steps: [string, () => void][] = [
    ['a new document', () => core.createNode('text', { title: 'Shore' })],
    ['a title and keywords', () => core.updateNode(scene, { title: 'Low tide', keywords: ['sea'] })],
    ['a text and its count', () => core.setContent(scene, '<p>The tide came in.</p>')],
    ['a move into the Trash', () => core.moveToTrash(scene)],
    ['a restore', () => core.restoreFromTrash(scene)],
    ['a nudge', () => core.nudgeNode(scene, 'up')],
    ['a selection', () => core.selectNode(chapter)],
    ['a target', () => core.setTargets({ draft: 5000 })],
    ['an emptied Trash', () => core.emptyTrash()],
  ];
  for (const [change, run] of steps) {
    run();
    await vi.runAllTimersAsync();
    const written = JSON.parse(stored().get(places.local.meta)!);
    expect(written, change).toEqual({ ...plainCopy(meta), ui: { selected: store.selected } });
  }
});

it('shows the sample on first start and writes nothing until it is kept, snapshots included', async () => {
  const stored = environment('local');
  const core = await page();
  await core.openProject();
  const { store } = core;
  expect(store).toMatchObject({
    ready: true,
    hasProject: false,
    welcomeOpen: true,
    save: { state: 'saved' },
  });
  expect(store.meta!.title).toBe('The Salt Road');

  const scene = store.selected!;
  core.setContent(scene, '<p>Changed.</p>');
  core.takeSnapshot(scene);
  core.moveToTrash(core.createNode('folder'));
  core.emptyTrash();
  await core.saveNow();
  expect(store.toast).toBe('This is the sample. Choose “Keep this project” to start saving.');
  await vi.runAllTimersAsync();
  expect(stored().size).toBe(0);

  await core.keepSample();
  expect(store).toMatchObject({ hasProject: true, welcomeOpen: false });
  expect(stored().get(`mirel:proj-main/doc/${scene}`)).toBe('{"html":"<p>Changed.</p>"}');
  expect(JSON.parse(stored().get(`mirel:proj-main/snap/${scene}`)!).list).toHaveLength(1);
  expect(stored().size).toBe(1 + Object.keys(store.contents).length + 1);
});

it('writes a document once, 900 ms after the last of two changes 500 ms apart, with the second text', async () => {
  const { core, backend, id } = await openedPage();
  const saveContent = vi.spyOn(backend, 'saveContent');
  core.setContent(id('One'), '<p>first</p>');
  await vi.advanceTimersByTimeAsync(500);
  core.setContent(id('One'), '<p>second</p>');
  await vi.advanceTimersByTimeAsync(899);
  expect(saveContent).not.toHaveBeenCalled();
  expect(core.store.save.state).toBe('saving');
  await vi.advanceTimersByTimeAsync(1);
  expect(saveContent.mock.calls).toEqual([[id('One'), '<p>second</p>']]);
  expect(core.store.save.state).toBe('saved');
});

it('writes a selection change with the outline 700 ms later and opens on it', async () => {
  const { core, backend, id } = await openedPage();
  const saveMeta = vi.spyOn(backend, 'saveMeta');
  core.selectNode(id('Two'));
  await vi.advanceTimersByTimeAsync(699);
  expect(saveMeta).not.toHaveBeenCalled();
  await vi.advanceTimersByTimeAsync(1);
  expect(saveMeta.mock.calls[0][0].ui).toEqual({ selected: id('Two') });

  const reloaded = await page();
  await reloaded.openProject();
  expect(reloaded.store.selected).toBe(id('Two'));
});

describe('installing a project', () => {
  it.each([
    ['a remembered node that is gone', { ui: { selected: 'gone' } }, 'One'],
    ['no remembered node', {}, 'One'],
  ])('with %s selects the first text of the Manuscript', async (_, extra, title) => {
    const built = buildProject({ manuscript: [folder('Chapter', {}, [text('One'), text('Two')])] });
    const core = await page();
    core.installProject({ ...built.meta, ...extra }, built.contents);
    expect(core.store.selected).toBe(built.id(title));
  });

  it('selects the Manuscript when it holds no text, and fills in no default labels', async () => {
    const built = buildProject({ manuscript: [folder('Empty')] });
    const { labels: _, ...withoutLabels } = built.meta;
    localStorage.setItem('mirel:proj-main', JSON.stringify(withoutLabels));
    const core = await page();
    await core.openProject();
    expect(core.store.hasProject).toBe(true);
    expect(core.store.selected).toBe(built.meta.draftId);
    expect(core.store.meta!.labels).toEqual([]);
  });

  it('recounts every node from its text', async () => {
    const built = buildProject({ manuscript: [text('One', { html: '<p>a b c</p>', words: 99 })] });
    const core = await page();
    core.installProject(built.meta, built.contents);
    expect(core.store.meta!.nodes[built.id('One')].words).toBe(3);
  });
});

it('keeps "saving" while a change waits behind a write of the same document, and guards leaving', async () => {
  const { core, backend, id } = await openedPage();
  let finish!: () => void;
  const saveContent = vi
    .spyOn(backend, 'saveContent')
    .mockImplementationOnce(() => new Promise<void>((resolve) => (finish = resolve)));
  const leave = () => {
    const event = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(event);
    return event.defaultPrevented;
  };
  expect(leave()).toBe(false);
  core.setContent(id('One'), '<p>first</p>');
  await vi.advanceTimersByTimeAsync(900);
  core.setContent(id('One'), '<p>second</p>');
  finish();
  await vi.advanceTimersByTimeAsync(0);
  expect(core.store.save.state).toBe('saving');
  expect(leave()).toBe(true);
  // Other writes end meanwhile (the outline's, due sooner): none of them may report the project saved.
  const saveMeta = vi.spyOn(backend, 'saveMeta');
  while (saveContent.mock.calls.length === 1) {
    expect([core.store.save.state, leave()]).toEqual(['saving', true]);
    await vi.advanceTimersToNextTimerAsync();
  }
  expect(saveMeta).toHaveBeenCalled();
  await vi.advanceTimersByTimeAsync(0);
  expect(core.store.save.state).toBe('saved');
  expect(leave()).toBe(false);
});

it('"Save now" writes every document beside its file, then the outline, and shows the saved message', async () => {
  const disk = memoryFileService();
  env.files = disk.fs;
  window.__tessalineHost = { invoke: async () => null };
  const { core, id } = await openedPage();
  core.updateNode(id('One'), { title: 'Uno' });
  disk.log.length = 0;
  await core.saveNow();
  const writes = disk.log.filter((entry) => entry.startsWith('write ') || entry.startsWith('rename '));
  const docs = [id('One'), id('Two')].map((doc) => `projects/main/docs/${doc}.json`);
  expect(writes.slice(0, 3).sort()).toEqual(
    [...docs, 'projects/main/project.json'].map((p) => `write ${p}.next`).sort(),
  );
  // The list of what is written, stored whole, is what makes the new outline the stored one.
  expect(writes.slice(3, 5)).toEqual([
    'write projects/main/incoming.json.tmp',
    'rename projects/main/incoming.json.tmp',
  ]);
  expect(writes.slice(5, 7).sort()).toEqual(docs.map((p) => `rename ${p}.next`).sort());
  expect(writes[7]).toBe('rename projects/main/project.json.next');
  expect(disk.files.has('projects/main/incoming.json')).toBe(false);
  expect(JSON.parse(disk.files.get('projects/main/project.json')!).nodes[id('One')].title).toBe('Uno');
  expect(core.store.toast).toBe('Saved on this computer');
  disk.log.length = 0;
  await vi.runAllTimersAsync();
  expect(disk.log.filter((entry) => entry.startsWith('write '))).toEqual([]);
});

it('keeps showing a failed whole save, past later writes, until a whole save succeeds', async () => {
  const { core, backend, id } = await openedPage();
  vi.spyOn(backend, 'saveProject').mockRejectedValueOnce(new Error('Disk went away'));
  core.setContent(id('One'), '<p>typed</p>');
  // "Save now" cancels the document's timer, then fails before writing it.
  await core.saveNow();
  expect(core.store.save).toEqual({ state: 'error', error: 'Disk went away' });
  core.setContent(id('Two'), '<p>other</p>');
  await vi.runAllTimersAsync();
  expect(core.store.save).toEqual({ state: 'error', error: 'Disk went away' });

  await core.saveNow();
  expect(core.store.save).toEqual({ state: 'saved', error: '' });
  expect(localStorage.getItem(`mirel:proj-main/doc/${id('One')}`)).toBe('{"html":"<p>typed</p>"}');
});

it.each([
  [
    dbError('quota_exceeded', 'Quota'),
    'Storage is full. Export a backup, then move some research out of the project.',
  ],
  [dbError('permission-denied'), 'Could not save.'],
  [dbError('internal', 'Database went away'), 'Database went away'],
])(
  'shows a failed outline write (%s) as the save error until it is written again',
  async (failure, message) => {
    const cloud = memoryDatabase();
    (window as TestWindow).claude = embeddingHost(cloud.db, 'u1');
    const { core, id } = await openedPage();
    cloud.failNext(failure);
    core.setContent(id('One'), '<p>more</p>');
    await vi.advanceTimersByTimeAsync(700);
    expect(core.store.save).toEqual({ state: 'error', error: message });
    // The document's own write succeeds afterwards; the outline is still unwritten.
    await vi.advanceTimersByTimeAsync(200);
    expect(core.store.save).toEqual({ state: 'error', error: message });

    core.setContent(id('One'), '<p>again</p>');
    expect(core.store.save).toEqual({ state: 'saving', error: '' });
    await vi.runAllTimersAsync();
    expect(core.store.save).toEqual({ state: 'saved', error: '' });
  },
);

it('reports a failed load and goes on with the sample, without the welcome dialog over "Try again"', async () => {
  const cloud = memoryDatabase();
  (window as TestWindow).claude = embeddingHost(cloud.db, 'u1');
  cloud.failNext(dbError('permission-denied', 'Not signed in'));
  const core = await page();
  await core.openProject();
  expect(core.store).toMatchObject({
    ready: true,
    hasProject: false,
    welcomeOpen: false,
    save: { state: 'error', error: 'Could not open your project. Not signed in' },
  });
});

it('deletes the stored documents of the project it replaces', async () => {
  const { core, id } = await openedPage();
  await core.startProject(novelTemplate());
  expect(localStorage.getItem(`mirel:proj-main/doc/${id('One')}`)).toBeNull();
  expect(core.store.view).toBe('write');
});

it('drops a text typed into a project that a backup has since replaced', async () => {
  const { core, id } = await openedPage();
  const backupOfNow = core.backupJson();
  core.setContent(id('One'), '<p>typed just before opening the backup</p>');
  await core.importBackup(backupOfNow);
  await vi.runAllTimersAsync();
  expect(JSON.parse(localStorage.getItem(`mirel:proj-main/doc/${id('One')}`)!)).toEqual({
    html: '<p>one</p>',
  });
  expect(core.store.save.state).toBe('saved');
});

describe('changes that keep coming', () => {
  it('writes a document changed every 500 ms at least every 1.5 s, and its last text 900 ms after the last change', async () => {
    const { core, backend, id } = await openedPage();
    const writes: [number, string][] = [];
    vi.spyOn(backend, 'saveContent').mockImplementation(
      async (_, html) => void writes.push([Date.now(), html]),
    );
    const start = Date.now();
    for (let step = 1; step <= 11; step++) {
      core.setContent(id('One'), `<p>${step}</p>`);
      await vi.advanceTimersByTimeAsync(500);
    }
    await vi.advanceTimersByTimeAsync(400);
    expect(writes.map(([at, html]) => [at - start, html])).toEqual([
      [1500, '<p>3</p>'],
      [3000, '<p>6</p>'],
      [4500, '<p>9</p>'],
      [5900, '<p>11</p>'],
    ]);
  });

  it('counts a change an editor still holds as pending, for the header and the guard', async () => {
    const { core, id } = await openedPage();
    const leave = () => {
      const event = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    const handOver = () => {
      core.setContent(id('One'), '<p>held</p>');
      core.releaseEdit(handOver);
    };
    core.setContent(id('Two'), '<p>written</p>');
    core.holdEdit(handOver);
    await vi.advanceTimersByTimeAsync(1000);
    expect(core.store.save.state).toBe('saving');
    expect(leave()).toBe(true);
    handOver();
    await vi.advanceTimersByTimeAsync(1000);
    expect(core.store.save.state).toBe('saved');
    expect(leave()).toBe(false);
  });

  it.each([
    ['hidden', () => document.dispatchEvent(new Event('visibilitychange'))],
    ['closed', () => window.dispatchEvent(new Event('pagehide'))],
  ])('writes what is pending to browser storage within the event when the page is %s', async (_, leave) => {
    const { core, id } = await openedPage();
    vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    const handOver = () => {
      core.setContent(id('One'), '<p>held by the editor</p>');
      core.releaseEdit(handOver);
    };
    core.setContent(id('Two'), '<p>waiting</p>');
    core.holdEdit(handOver);
    leave();
    expect(JSON.parse(localStorage.getItem(`mirel:proj-main/doc/${id('One')}`)!).html).toBe(
      '<p>held by the editor</p>',
    );
    expect(JSON.parse(localStorage.getItem(`mirel:proj-main/doc/${id('Two')}`)!).html).toBe('<p>waiting</p>');
    expect(JSON.parse(localStorage.getItem('mirel:proj-main')!).nodes[id('One')].words).toBe(4);
  });
});
