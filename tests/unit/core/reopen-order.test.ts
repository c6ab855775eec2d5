// Reopening a project from the desktop folder: the selected documents are read first, the others right
// after, and nothing that needs a text not read yet (a whole save, a backup, a snapshot, a copy) runs
// before it is in.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildProject, folder, text } from '../fixtures';
import { loadCore } from './load-core';
import { diskPaths, memoryFileService } from './storage-fakes';

const env = vi.hoisted(() => ({ files: null as unknown }));
vi.mock('../../../frontend/core/host/desktop', () => ({ loadFileService: async () => env.files }));

const { meta: metaPath, doc: docPath, snap: snapPath } = diskPaths;

/**
 * A stored project whose selection is the scene "Open": "Later" has a snapshot and a stored count
 * that its text no longer has, "Lost" has no file at all.
 */
function storedFolder() {
  const built = buildProject({
    manuscript: [
      folder('Chapter', {}, [
        text('Open', { html: '<p>the open scene</p>' }),
        text('Later', { html: '<p>one two three</p>', words: 7 }),
        text('Lost', { words: 4 }),
      ]),
    ],
  });
  const later = built.id('Later');
  const files = new Map<string, string>([
    // Last opened on an earlier day: today's count begins when it opens.
    [
      metaPath,
      JSON.stringify({
        ...built.meta,
        session: { date: '2000-01-01', start: 0 },
        ui: { selected: built.id('Open') },
      }),
    ],
    [docPath(built.id('Open')), JSON.stringify({ html: '<p>the open scene</p>' })],
    [docPath(later), JSON.stringify({ html: '<p>one two three</p>' })],
    [snapPath(later), JSON.stringify({ list: [{ at: 1, title: '', html: '<p>one</p>' }] })],
  ]);
  return { built, later, disk: memoryFileService(files) };
}

async function desktopPage(disk: ReturnType<typeof memoryFileService>) {
  env.files = disk.fs;
  window.__tessalineHost = { invoke: async () => null };
  const core = await loadCore();
  await core.openProject();
  return core;
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(async () => {
  await vi.runAllTimersAsync();
  vi.useRealTimers();
  delete window.__tessalineHost;
});

describe('reopening a project from the desktop folder', () => {
  it('shows the selected document first, counts the others from their stored counts, and takes them in after', async () => {
    const { built, later, disk } = storedFolder();
    const core = await desktopPage(disk);
    const { store } = core;
    expect(store.ready).toBe(true);
    expect(store.contents).toEqual({ [built.id('Open')]: '<p>the open scene</p>' });
    expect(core.isTextRead(later)).toBe(false);
    expect(store.meta!.nodes[later].words).toBe(7);
    expect(store.save).toEqual({ state: 'saved', error: '' });

    // Taken in once the page has shown the project, without anything asking for them.
    await vi.runAllTimersAsync();
    expect(store.textsRead).toBe(true);
    expect(store.contents[later]).toBe('<p>one two three</p>');
    expect(store.snaps[later]).toEqual([{ at: 1, title: '', html: '<p>one</p>' }]);
    expect(store.meta!.nodes[later].words).toBe(3);
    expect(store.meta!.nodes[built.id('Lost')].words).toBe(0);
    // Today begins at the words the texts hold, not at the stored counts.
    expect(store.meta!.session!.start).toBe(6);
    expect(store.save).toEqual({
      state: 'error',
      error: 'One document of your project is missing from storage and opens empty.',
    });
  });

  it('writes every stored text on "Save now" and into a backup asked for before the rest is read', async () => {
    const { built, later, disk } = storedFolder();
    const core = await desktopPage(disk);
    const saving = core.saveNow();
    const backup = core.readAllTexts().then(() => core.backupJson());
    await saving;
    expect(JSON.parse(disk.files.get(docPath(later))!)).toEqual({ html: '<p>one two three</p>' });
    expect(JSON.parse(disk.files.get(docPath(built.id('Lost')))!)).toEqual({ html: '' });
    expect(JSON.parse(await backup).contents[later]).toBe('<p>one two three</p>');
    expect(core.store.save).toEqual({ state: 'saved', error: '' });
  });

  it('keeps a snapshot and a copy of a document not read yet with its stored text', async () => {
    const { later, disk } = storedFolder();
    const core = await desktopPage(disk);
    const { store } = core;
    core.takeSnapshot(later);
    core.duplicateNode(later);
    await vi.runAllTimersAsync();
    expect(store.snaps[later].map((snapshot) => snapshot.html)).toEqual([
      '<p>one two three</p>',
      '<p>one</p>',
    ]);
    const copy = store.selected!;
    expect(store.meta!.nodes[copy].title).toBe('Later copy');
    expect(store.contents[copy]).toBe('<p>one two three</p>');
    expect(JSON.parse(disk.files.get(docPath(copy))!)).toEqual({ html: '<p>one two three</p>' });
  });

  it('writes nothing over the texts it could not read, and reads them again on "Try again"', async () => {
    const { later, disk } = storedFolder();
    // A damaged file that cannot be kept aside makes the read of the rest fail.
    disk.files.set(docPath(later), '{"html":"<p>one tw');
    disk.fail('rename', docPath(later));
    const core = await desktopPage(disk);
    const { store } = core;
    await vi.runAllTimersAsync();
    expect(store.textsRead).toBe(false);
    expect(store.save).toEqual({
      state: 'error',
      error: `Could not open your project. rename failed: ${docPath(later)}`,
    });
    expect(core.getActiveBackend()).not.toBeNull();
    const writes = () => disk.log.filter((entry) => entry.startsWith('write'));
    expect(writes()).toEqual([]);
    await core.saveNow();
    // The second read keeps the damaged file aside, and the whole save writes the project.
    expect(store.textsRead).toBe(true);
    expect(writes()).toContain(`write ${docPath(later)}.next`);
    expect(
      [...disk.files].filter(([name]) => name.startsWith(`projects/main/docs/${later}.damaged-`)),
    ).toHaveLength(1);
    expect(store.save).toEqual({ state: 'saved', error: '' });
  });
});
