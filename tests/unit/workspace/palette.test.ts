import { describe, expect, it, vi } from 'vitest';
import { store } from '../../../frontend/core/store.svelte';
import { commandList, type Command } from '../../../frontend/workspace/commands/commands';
import { matchScore, paletteItems } from '../../../frontend/workspace/dialogs/palette';
import { exportName } from '../../../frontend/workspace/dialogs/exportname';
import { buildProject, folder, text } from '../fixtures';
import { openBuilt } from './mounting';

describe('matchScore', () => {
  it.each([
    ['Write view', '', 1],
    ['Write view', 'wr', 100],
    ['Write view', 'WRITE', 100],
    ['Write view', 'view', 54],
    ['Write view', 'rite', 59],
    ['Write view', 'wv', 10],
    ['Write view', 'vr', 0],
    ['Write view', 'write views', 0],
    ['x'.repeat(40) + 'abc', 'abc', 20],
    ['x'.repeat(45) + 'abc', 'abc', 20],
    ['x'.repeat(39) + 'abc', 'abc', 21],
    ['Write view', ' ', 55],
    ['Write', ' ', 0],
    ['Write view', 'wr ', 10],
    ['ÉTÉ à Paris', 'été', 100],
  ])('scores %j for the query %j as %i', (title, query, score) => {
    expect(matchScore(title, query)).toBe(score);
  });
});

const commands = (...titles: string[]): Command[] =>
  titles.map((title) => ({ title, icon: 'plus', run: vi.fn() }));

describe('paletteItems', () => {
  const project = buildProject(
    {
      manuscript: [folder('Chapter', {}, [text('Arrival'), text('', {}, [text('Beat')])])],
      research: [text('Map of the coast')],
      trash: [folder('Old', {}, [text('Draft arrival')])],
      top: [text('Loose', { title: '' })],
    },
    'Book',
  );
  const { meta, id } = project;

  it('lists only the visible commands, in list order with their shortcuts, for an empty query', () => {
    openBuilt(buildProject({ manuscript: [folder('Chapter', {}, [text('Scene')])] }), 'Chapter');
    const list = commandList();
    const rows = paletteItems(list, store.meta!, '');
    expect(rows.map((row) => row.title)).toEqual(
      list.map((command) => command.title).filter((title) => title !== 'Take snapshot of this document'),
    );
    expect(rows.every((row) => row.kind === 'cmd')).toBe(true);
    expect(rows[0]).toMatchObject({ title: 'New document', keys: 'Alt N', icon: 'plus' });

    store.selected = Object.values(store.meta!.nodes).find((node) => node.title === 'Scene')!.id;
    expect(paletteItems(list, store.meta!, '').map((row) => row.title)).toContain(
      'Take snapshot of this document',
    );
  });

  it('finds every untitled item, in any mix of cases, shown as "Untitled"', () => {
    const rows = paletteItems([], meta, 'uNTITLED');
    expect(rows.map((row) => [row.title, row.hint])).toEqual([
      ['Untitled', 'Manuscript › Chapter'],
      ['Untitled', ''],
    ]);
    expect(paletteItems([], meta, 'beat')[0].hint).toBe('Manuscript › Chapter › ');
  });

  it('lists items in the Trash with their path, and the roots but never the Trash root', () => {
    const rows = paletteItems([], meta, 'a');
    const byTitle = Object.fromEntries(rows.map((row) => [row.title, row]));
    expect(byTitle['Draft arrival']).toMatchObject({ kind: 'doc', hint: 'Trash › Old', icon: 'text' });
    expect(byTitle.Manuscript).toMatchObject({ id: id('Manuscript'), icon: 'draft', hint: '' });
    expect(byTitle.Research).toMatchObject({ icon: 'research', hint: '' });
    expect(byTitle.Chapter).toMatchObject({ icon: 'folder', hint: 'Manuscript' });
    expect(rows.some((row) => row.title === 'Trash')).toBe(false);
  });

  it('ranks by score and keeps commands before items, then list and node order, among equals', () => {
    const rows = paletteItems(commands('Arrange', 'Go to arrival', 'Map'), meta, 'ar');
    expect(rows.map((row) => `${row.kind} ${row.title}`)).toEqual([
      'cmd Arrange',
      'doc Arrival',
      'doc Research',
      'cmd Go to arrival',
      'doc Draft arrival',
      'doc Manuscript',
      'doc Chapter',
    ]);
  });

  it('treats a query of one space as a query: items join and only titles with a space match', () => {
    const rows = paletteItems(commands('Save now', 'Compile…'), meta, ' ');
    expect(rows.map((row) => row.title)).toEqual(['Map of the coast', 'Save now', 'Draft arrival']);
  });

  it('keeps only the first forty rows of the sorted list', () => {
    const many = commands(...Array.from({ length: 45 }, (_, i) => `Note ${i}`));
    const rows = paletteItems(many, meta, 'note');
    expect(rows).toHaveLength(40);
    expect(rows.at(-1)?.title).toBe('Note 39');
  });

  it('goes to an item by selecting it, without changing the view', () => {
    openBuilt(project, 'Arrival');
    store.view = 'cards';
    paletteItems([], meta, 'map')[0].run();
    expect(store).toMatchObject({ selected: id('Map of the coast'), view: 'cards' });
  });
});

describe('exportName', () => {
  it.each([
    ['The Salt Road', 'html', 'The Salt Road.html'],
    ['My: Book?', 'md', 'My Book.md'],
    ['  Two  spaces  ', 'txt', 'Two  spaces.txt'],
    ['', 'txt', 'Manuscript.txt'],
    ['<?> |', 'md', 'Manuscript.md'],
    ['a\\b/c*d"e', 'html', 'abcde.html'],
    ['Café – Été', 'txt', 'Café – Été.txt'],
  ])('names the file for the title %j and extension %s %j', (title, ext, name) => {
    expect(exportName(title, ext)).toBe(name);
  });
});
