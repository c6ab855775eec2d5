// Damaged and hostile input, from a backup or from the project folder: refused or filled whole, kept
// aside and named, and never taken for a project that can be written over.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { plainCopy } from '../../../frontend/core/storage/backend';
import { buildProject, folder, text } from '../fixtures';
import { diskPaths, memoryFileService } from './storage-fakes';
import { loadCore } from './load-core';

const env = vi.hoisted(() => ({ files: null as unknown }));
vi.mock('../../../frontend/core/host/desktop', () => ({ loadFileService: async () => env.files }));

// A record as a damaged or hostile file may hold it: of any shape at all.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
type Loose = any;

const { meta: metaPath, doc: docPath, snap: snapPath } = diskPaths;

/** A project folder holding a project of two scenes, one with a snapshot. */
function storedFolder() {
  const built = buildProject({
    manuscript: [
      folder('Chapter', {}, [text('Harbour', { html: '<p>fog</p>' }), text('Quay', { html: '<p>rope</p>' })]),
    ],
  });
  const files = new Map<string, string>([[metaPath, JSON.stringify(built.meta)]]);
  for (const [id, html] of Object.entries(built.contents)) files.set(docPath(id), JSON.stringify({ html }));
  files.set(
    snapPath(built.id('Harbour')),
    JSON.stringify({ list: [{ at: 1, title: '', html: '<p>old</p>' }] }),
  );
  return { built, disk: memoryFileService(files) };
}

/** Load the core afresh in the desktop window over this folder, and open what it holds. */
async function desktopPage(disk: ReturnType<typeof memoryFileService>) {
  env.files = disk.fs;
  window.__tessalineHost = { invoke: async () => null };
  const core = await loadCore();
  await core.openProject();
  await core.readAllTexts();
  return core;
}

type Core = Awaited<ReturnType<typeof desktopPage>>;

function pageState({ store, metaForSaving }: Core) {
  return plainCopy({ meta: metaForSaving(), contents: store.contents, snaps: store.snaps });
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(async () => {
  await vi.runAllTimersAsync();
  vi.useRealTimers();
  delete window.__tessalineHost;
});

/** A backup of one text, with its meta changed by `damage`. */
function backupWith(damage: (meta: Record<string, Loose>, ids: Record<string, string>) => void, extra = {}) {
  const built = buildProject({ manuscript: [folder('Part', {}, [text('Inbound', { html: '<p>in</p>' })])] });
  const meta = plainCopy(built.meta) as Record<string, Loose>;
  damage(meta, { inbound: built.id('Inbound'), part: built.id('Part') });
  return JSON.stringify({ tessaline: 1, meta, contents: built.contents, snaps: {}, ...extra });
}

describe('a malformed backup', () => {
  it.each([
    ['labels that are an object', (m: Loose) => (m.labels = { a: 1 })],
    ['an id twice in top', (m: Loose) => m.top.push(m.top[0])],
    ['a child listed twice', (m: Loose, ids: Loose) => m.nodes[ids.part].children.push(ids.inbound)],
    ['a child under two parents', (m: Loose, ids: Loose) => m.nodes[m.researchId].children.push(ids.inbound)],
    ['a loop', (m: Loose, ids: Loose) => m.nodes[ids.inbound].children.push(ids.part)],
    ['top that is an object', (m: Loose) => (m.top = { 0: m.draftId })],
    ['a null node', (m: Loose, ids: Loose) => (m.nodes[ids.inbound] = null)],
    ['a node of an unknown type', (m: Loose, ids: Loose) => (m.nodes[ids.inbound].type = 'chapter')],
    ['a node under another key', (m: Loose, ids: Loose) => (m.nodes[ids.inbound].id = 'other')],
    ['keywords that are not strings', (m: Loose, ids: Loose) => (m.nodes[ids.inbound].keywords = [{}])],
    ['a count that is not a number', (m: Loose, ids: Loose) => (m.nodes[ids.inbound].words = 'many')],
    ['a Manuscript without its children list', (m: Loose) => delete m.nodes[m.draftId].children],
    ['the Trash missing from top', (m: Loose) => (m.top = m.top.filter((id: string) => id !== m.trashId))],
    [
      'a node id that is a path',
      (m: Loose, ids: Loose) => {
        m.nodes['../project'] = { ...m.nodes[ids.inbound], id: '../project' };
        m.nodes[ids.part].children.push('../project');
      },
    ],
    ['contents that are not a map', () => {}, { contents: 'damaged' }],
    ['snapshot lists that are a list', () => {}, { snaps: [[{ at: 1, title: '', html: '' }]] }],
  ])(
    'with %s is refused, and the open project stays as it was on disk and in the page',
    async (_, damage, extra: object = {}) => {
      const { disk } = storedFolder();
      const core = await desktopPage(disk);
      const before = pageState(core);
      const files = new Map(disk.files);
      const failure = core.importBackup(backupWith(damage, extra));
      await expect(failure).rejects.toThrow(/^That file is not a Tessaline project backup\.$/);
      await vi.runAllTimersAsync();
      expect(pageState(core)).toEqual(before);
      expect(disk.files).toEqual(files);
    },
  );

  it.each([
    [
      'a node without keywords',
      (m: Loose, ids: Loose) => delete m.nodes[ids.inbound].keywords,
      (c: Core, ids: Loose) => expect(c.store.meta!.nodes[ids.inbound].keywords).toEqual([]),
    ],
    [
      'no labels, statuses, targets or compile settings',
      (m: Loose) => {
        delete m.labels;
        delete m.statuses;
        delete m.targets;
        delete m.compile;
      },
      (c: Core) =>
        expect(c.store.meta).toMatchObject({
          labels: [],
          statuses: [],
          targets: { draft: 80000, session: 1000, deadline: '' },
          compile: { format: 'manuscript', sceneSep: '#' },
        }),
    ],
    [
      '`constructor` selected',
      (m: Loose) => (m.ui = { selected: 'constructor' }),
      (c: Core, ids: Loose) => expect(c.store.selected).toBe(ids.inbound),
    ],
    [
      'a child that names no node',
      (m: Loose, ids: Loose) => m.nodes[ids.part].children.push('gone'),
      (c: Core, ids: Loose) => expect(c.store.meta!.nodes[ids.part].children).toEqual([ids.inbound]),
    ],
  ])('with %s is filled and opened', async (_, damage, check) => {
    const { disk } = storedFolder();
    const core = await desktopPage(disk);
    const built = JSON.parse(backupWith(damage));
    const ids = {
      inbound: Object.values(built.meta.nodes as Record<string, Loose>).find((n) => n.title === 'Inbound').id,
      part: Object.values(built.meta.nodes as Record<string, Loose>).find((n) => n.title === 'Part').id,
    };
    await core.importBackup(JSON.stringify(built));
    check(core, ids);
    expect(core.store.save).toEqual({ state: 'saved', error: '' });
    const reloaded = await desktopPage(disk);
    expect(pageState(reloaded)).toEqual(pageState(core));
  });
});

describe('a malformed stored project', () => {
  it.each([
    ['a null node', (m: Loose) => (m.nodes[m.draftId] = null)],
    ['labels that are not a list', (m: Loose) => (m.labels = 'l1')],
    ['a Manuscript without its children list', (m: Loose) => delete m.nodes[m.draftId].children],
    ['an id twice at the top', (m: Loose) => m.top.push(m.draftId)],
    ['a top that is not a list', (m: Loose) => (m.top = 7)],
  ])('with %s opens the sample, says so, and is kept aside before the first write', async (_, damage) => {
    const { disk } = storedFolder();
    const meta = JSON.parse(disk.files.get(metaPath)!);
    damage(meta);
    const damaged = JSON.stringify(meta);
    disk.files.set(metaPath, damaged);
    const core = await desktopPage(disk);
    expect(core.store).toMatchObject({ ready: true, hasProject: false, welcomeOpen: true });
    expect(core.store.meta!.title).toBe('The Salt Road');
    expect(core.store.save.error).toBe(
      'Could not open your project: its outline is damaged. It is kept aside as it was, and the sample is shown.',
    );
    expect(disk.files.get(metaPath)).toBe(damaged);
    await core.keepSample();
    const aside = [...disk.files].filter(([name]) =>
      /^projects\/main\/project\.unreadable-\d+\.json$/.test(name),
    );
    expect(aside.map(([, text]) => text)).toEqual([damaged]);
    expect(JSON.parse(disk.files.get(metaPath)!).title).toBe('The Salt Road');
  });
});

describe('a damaged document or snapshot file', () => {
  it.each([
    ['a document cut short', (id: string) => [docPath(id), '{"html":"<p>The ferry ca']],
    ['a document of the wrong shape', (id: string) => [docPath(id), '{"html":7}']],
    ['a snapshot list cut short', (id: string) => [snapPath(id), '{"list":[{"at":1,']],
    ['a snapshot list of the wrong shape', (id: string) => [snapPath(id), '{"list":[{"html":null}]}']],
  ])('(%s) is kept aside before anything is written, and the document is named', async (_, damage) => {
    const { built, disk } = storedFolder();
    const harbour = built.id('Harbour');
    const [path, garbled] = damage(harbour);
    disk.files.set(path, garbled);
    const core = await desktopPage(disk);
    expect(core.store.hasProject).toBe(true);
    expect(core.store.save).toEqual({
      state: 'error',
      error: '“Harbour” could not be read: its damaged file is kept aside.',
    });
    const aside = path.replace(/\.json$/, '.damaged-');
    expect([...disk.files].filter(([name]) => name.startsWith(aside)).map(([, text]) => text)).toEqual([
      garbled,
    ]);
    expect(core.store.contents[built.id('Quay')]).toBe('<p>rope</p>');

    core.setContent(harbour, '<p>typed</p>');
    core.takeSnapshot(harbour);
    await vi.runAllTimersAsync();
    await core.saveNow();
    expect(core.store.save).toEqual({ state: 'saved', error: '' });
    expect([...disk.files].filter(([name]) => name.startsWith(aside)).map(([, text]) => text)).toEqual([
      garbled,
    ]);
  });
});

describe('a project folder that cannot be used', () => {
  it('says so, stores nothing anywhere, and opens the project once "Try again" finds the folder usable', async () => {
    const { built, disk } = storedFolder();
    localStorage.clear();
    disk.fail('mkdir', 'projects/main/docs');
    const files = new Map(disk.files);
    const core = await desktopPage(disk);
    expect(core.store).toMatchObject({ ready: true, hasProject: false, backend: 'disk' });
    expect(core.store.save.error).toBe(
      'Could not open your project. The project folder cannot be used. mkdir failed: projects/main/docs',
    );
    // Keeping the sample writes nothing over the project that could not be read, nor anywhere else.
    await core.keepSample();
    await vi.runAllTimersAsync();
    expect(core.store.save.state).toBe('error');
    expect(disk.files).toEqual(files);
    expect(localStorage.length).toBe(0);

    await core.saveNow();
    expect(core.store.hasProject).toBe(true);
    expect(core.store.meta!.title).toBe(built.meta.title);
    expect(core.store.contents[built.id('Harbour')]).toBe('<p>fog</p>');
    // The sample made the project meanwhile: kept as a backup before the stored one replaced it.
    expect([...disk.files.keys()].filter((name) => name.startsWith('backups/'))).toHaveLength(1);
  });

  it('that was removed while the program runs is made again by "Try again", with the whole project', async () => {
    const { built, disk } = storedFolder();
    const core = await desktopPage(disk);
    disk.files.clear();
    disk.fail('write', `${metaPath}.tmp`);
    core.selectNode(built.id('Quay'));
    await vi.runAllTimersAsync();
    expect(core.store.save).toEqual({ state: 'error', error: `write failed: ${metaPath}.tmp` });
    disk.log.length = 0;
    await core.saveNow();
    expect(core.store.save).toEqual({ state: 'saved', error: '' });
    expect(disk.log.slice(0, 2)).toEqual(['mkdir projects/main/docs', 'mkdir projects/main/snaps']);
    expect(JSON.parse(disk.files.get(docPath(built.id('Harbour')))!)).toEqual({ html: '<p>fog</p>' });
    expect(JSON.parse(disk.files.get(metaPath)!).ui).toEqual({ selected: built.id('Quay') });
  });
});

it('empties the Trash by writing the outline first and removing the files after it', async () => {
  const { built, disk } = storedFolder();
  const core = await desktopPage(disk);
  const harbour = built.id('Harbour');
  core.moveToTrash(harbour);
  await vi.runAllTimersAsync();
  disk.log.length = 0;
  core.emptyTrash();
  await vi.runAllTimersAsync();
  const outline = disk.log.indexOf(`rename ${metaPath}.tmp`);
  const removals = disk.log.filter((line) => line.startsWith('remove '));
  expect(removals).toEqual([`remove ${docPath(harbour)}`, `remove ${snapPath(harbour)}`]);
  expect(outline).toBeGreaterThanOrEqual(0);
  expect(outline).toBeLessThan(disk.log.indexOf(removals[0]));

  // An outline that cannot be written leaves the files where they are.
  core.moveToTrash(built.id('Quay'));
  await vi.runAllTimersAsync();
  disk.fail('write', `${metaPath}.tmp`);
  core.emptyTrash();
  await vi.runAllTimersAsync();
  expect(disk.files.has(docPath(built.id('Quay')))).toBe(true);
  expect(core.store.save.state).toBe('error');
});
