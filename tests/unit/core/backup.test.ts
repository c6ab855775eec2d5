import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { compileManuscript } from '../../../frontend/core/compile';
import { plainCopy } from '../../../frontend/core/storage/backend';
import { createLocalBackend } from '../../../frontend/core/storage/local';
import { manuscriptWords } from '../../../frontend/core/tree';
import { buildProject, folder, text } from '../fixtures';
import { loadCore } from './load-core';

/** Load the core afresh, as a page load does, and open whatever is stored. */
async function page() {
  const core = await loadCore();
  await core.openProject();
  return core;
}

type Core = Awaited<ReturnType<typeof page>>;

function storedEntries(): Record<string, string> {
  return Object.fromEntries(Object.entries(localStorage));
}

/** The parts of the open project that a backup must carry across. */
function projectOf({ store, metaForSaving }: Core) {
  return plainCopy({
    meta: metaForSaving(),
    contents: store.contents,
    snaps: store.snaps,
    selected: store.selected,
  });
}

/** A page with a project of the user's own, touched in every way a backup keeps. */
async function pageWithProject() {
  const built = buildProject({
    manuscript: [
      folder('Chapter “One”', { label: 'l2' }, [
        text('Arrival', { html: '<p>They came at dawn &amp; left at dusk.</p>', status: 's2', target: 900 }),
        text('Ruins', { html: '<ol start="3"><li><p>stone</p></li></ol>' }),
      ]),
    ],
    research: [text('Maps', { html: '<p>North is up.</p>', include: false })],
  });
  const core = await page();
  await core.startProject({ meta: built.meta, contents: built.contents });
  core.setLabels([{ id: 'l1', name: 'Doña’s thread', color: '#123456' }]);
  core.setTargets({ draft: 90000, session: 500, deadline: '2027-03-01' });
  core.setCompile({ format: 'reader', sceneSep: '⁂', chapterTitles: false });
  core.takeSnapshot(built.id('Arrival'));
  core.setContent(built.id('Arrival'), '<p>They came at noon.</p>');
  core.takeSnapshot(built.id('Arrival'), 'Before restoring');
  core.selectNode(built.id('Ruins'));
  await vi.runAllTimersAsync();
  return { core, id: built.id };
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});

afterEach(async () => {
  await vi.runAllTimersAsync();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('backupJson', () => {
  it('writes the four members in order, indented by one space, non-ASCII as it is, no final newline', async () => {
    const { core } = await pageWithProject();
    const backup = core.backupJson();
    const parsed = JSON.parse(backup);
    expect(Object.keys(parsed)).toEqual(['tessaline', 'meta', 'contents', 'snaps']);
    expect(backup).toBe(JSON.stringify(parsed, null, 1));
    expect(backup.startsWith('{\n "tessaline": 1,\n "meta": {\n  "version": 1,')).toBe(true);
    expect(backup).toContain('"name": "Doña’s thread"');
    expect(backup).toContain('"keywords": [],');
    expect(backup.endsWith('\n')).toBe(false);
    expect(parsed.meta).toEqual(core.metaForSaving());
    expect(parsed.meta.ui).toEqual({ selected: core.store.selected });
  });

  it('exports the sample too', async () => {
    const core = await page();
    expect(core.store.hasProject).toBe(false);
    const parsed = JSON.parse(core.backupJson());
    expect(parsed.meta.title).toBe('The Salt Road');
    expect(parsed.snaps).toEqual({});
  });
});

describe('importBackup', () => {
  it('opens an exported project with its outline, texts, snapshots, settings and selection, and writes it', async () => {
    const { core } = await pageWithProject();
    const exported = projectOf(core);
    const backup = core.backupJson();

    localStorage.clear();
    const other = await page();
    expect(other.store.hasProject).toBe(false);
    other.store.welcomeOpen = true;
    await other.importBackup(backup);
    expect(projectOf(other)).toEqual(exported);
    expect(other.store).toMatchObject({
      hasProject: true,
      welcomeOpen: false,
      save: { state: 'saved', error: '' },
    });

    const reloaded = await page();
    expect(reloaded.store.hasProject).toBe(true);
    expect(projectOf(reloaded)).toEqual(exported);
  });

  it('removes the stored documents of the replaced project that the backup lacks', async () => {
    const { core, id } = await pageWithProject();
    const built = buildProject({ manuscript: [text('Only', { html: '<p>only</p>' })] });
    await core.importBackup(JSON.stringify({ meta: built.meta, contents: built.contents }));
    const keys = Object.keys(storedEntries());
    expect(keys).not.toContain(`mirel:proj-main/doc/${id('Arrival')}`);
    expect(keys).not.toContain(`mirel:proj-main/snap/${id('Arrival')}`);
    expect(keys).toContain(`mirel:proj-main/doc/${built.id('Only')}`);
    expect(core.store.selected).toBe(built.id('Only'));
  });

  it.each([
    ['plain text', 'Dear diary', SyntaxError, undefined],
    [
      'a backup without draftId',
      '{"tessaline":1,"meta":{"nodes":{}}}',
      Error,
      'That file is not a Tessaline project backup.',
    ],
    [
      'a backup with an empty draftId',
      '{"meta":{"nodes":{},"draftId":""}}',
      Error,
      'That file is not a Tessaline project backup.',
    ],
    [
      'a backup without nodes',
      '{"meta":{"draftId":"a"}}',
      Error,
      'That file is not a Tessaline project backup.',
    ],
    ['a JSON list', '[1,2]', Error, 'That file is not a Tessaline project backup.'],
    ['JSON null', 'null', Error, 'That file is not a Tessaline project backup.'],
  ])('refuses %s and leaves the project and storage untouched', async (_name, file, kind, message) => {
    const { core } = await pageWithProject();
    const before = projectOf(core);
    const stored = storedEntries();
    const failure = core.importBackup(file);
    await expect(failure).rejects.toBeInstanceOf(kind);
    if (message) await expect(failure).rejects.toThrow(message);
    await vi.runAllTimersAsync();
    expect(projectOf(core)).toEqual(before);
    expect(storedEntries()).toEqual(stored);
  });

  it('opens a bare meta with empty documents, no snapshots, no labels and default targets', async () => {
    const core = await page();
    const { meta, id } = buildProject({ manuscript: [text('Scene', { html: '<p>lost</p>' })] });
    const bare: Record<string, unknown> = { ...meta };
    delete bare.labels;
    delete bare.targets;
    await core.importBackup(JSON.stringify({ tessaline: 7, meta: bare }));
    expect(core.store.contents).toEqual({});
    expect(core.store.snaps).toEqual({});
    expect(core.store.meta!.labels).toEqual([]);
    expect(core.store.meta!.targets).toEqual({ draft: 80000, session: 1000, deadline: '' });
    expect(core.store.meta!.nodes[id('Scene')].words).toBe(0);
    expect(core.store.hasProject).toBe(true);
  });

  it('leaves the earlier project stored whole and the page held when a backup does not fit, until a retry fits', async () => {
    const { core } = await pageWithProject();
    const earlier = storedEntries();
    const earlierProject = projectOf(core);
    const leave = () => {
      const event = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    // Two texts that together pass the browser's quota of five million characters.
    const long = `<p>${'salt '.repeat(520_000)}</p>`;
    const big = buildProject({ manuscript: [text('Tide', { html: long }), text('Ebb', { html: long })] });
    const kept = await core.importBackup(JSON.stringify({ meta: big.meta, contents: big.contents }));
    expect(kept).toMatch(/^Your earlier project is kept in this browser as “.+ backup\.json”\.$/);
    expect(core.store.save).toEqual({ state: 'error', error: 'Browser storage is full or blocked.' });
    expect(leave()).toBe(true);

    // Typing on writes nothing of the new project over the earlier one, and never says "Saved".
    core.setContent(big.id('Tide'), '<p>low tide</p>');
    core.takeSnapshot(big.id('Tide'));
    expect(core.store.save.state).toBe('error');
    await vi.runAllTimersAsync();
    expect(core.store.save.state).toBe('error');
    expect(leave()).toBe(true);
    const stored = storedEntries();
    const copies = Object.keys(stored).filter((key) => key.startsWith('mirel:backups/'));
    expect(copies).toHaveLength(1);
    delete stored[copies[0]];
    expect(stored).toEqual(earlier);
    const loaded = await createLocalBackend().loadProject();
    expect(plainCopy(loaded!.contents)).toEqual(earlierProject.contents);

    core.setContent(big.id('Ebb'), '<p>ebb</p>');
    await core.saveNow();
    expect(core.store.save).toEqual({ state: 'saved', error: '' });
    expect(leave()).toBe(false);
    const reloaded = await page();
    expect(reloaded.store.snaps[big.id('Tide')]).toHaveLength(1);
    expect(reloaded.store.contents).toEqual({
      [big.id('Tide')]: '<p>low tide</p>',
      [big.id('Ebb')]: '<p>ebb</p>',
    });
  });

  it('keeps scripts and event handlers of a backup out of the compiled book', async () => {
    const core = await page();
    const { meta, contents, id } = buildProject({
      manuscript: [text('Scene', {}), text('Next', { html: '<p>B</p>' })],
    });
    contents[id('Scene')] =
      '<p onmouseover="steal()">A<img src=x onerror=steal()></p><script>steal()</script>';
    meta.compile.titlePage = false;
    await core.importBackup(JSON.stringify({ tessaline: 1, meta, contents, snaps: {} }));
    const { store } = core;
    for (const format of ['manuscript', 'reader'] as const) {
      store.meta!.compile.format = format;
      const result = compileManuscript(store.meta!, store.contents, manuscriptWords(store.meta!));
      expect(result.text).not.toMatch(/steal|script|onmouseover|onerror|<img/i);
      expect(result.html).toContain('<div class="cp-scene"><p>A</p></div><p class="cp-sep">#</p>');
    }
  });
});
