import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  canMove,
  createNode,
  duplicateNode,
  emptyTrash,
  moveNode,
  moveToTrash,
  nudgeNode,
  restoreFromTrash,
  setContent,
  type NudgeDirection,
} from '../../../frontend/core/nodeops';
import { installProject, store } from '../../../frontend/core/store.svelte';
import { childrenOf, parentOf } from '../../../frontend/core/tree';
import { buildProject, folder, text, type TreeSpec } from '../fixtures';

/** Install a project built from a nested literal; give a way to find ids and titles. */
function open(tree: TreeSpec) {
  const built = buildProject(tree);
  installProject(built.meta, built.contents);
  const meta = store.meta!;
  const titles = (parent: string) => childrenOf(meta, parent).map((id) => meta.nodes[id].title);
  return { meta, id: built.id, titles };
}

afterEach(() => {
  vi.clearAllTimers();
  vi.useRealTimers();
});

const fourScenes = () =>
  open({ manuscript: [folder('Chapter', {}, [text('A'), text('B'), text('C'), text('D')])] });

beforeEach(() => {
  vi.useFakeTimers();
  store.hasProject = false;
  store.toast = '';
});

describe('moveNode', () => {
  it.each([
    [3, ['A', 'C', 'B', 'D']],
    [0, ['B', 'A', 'C', 'D']],
    [99, ['A', 'C', 'D', 'B']],
    [-4, ['B', 'A', 'C', 'D']],
  ])('moves the second of four scenes within its chapter to index %i', (index, order) => {
    const { id, titles } = fourScenes();
    expect(moveNode(id('B'), id('Chapter'), index)).toBe(true);
    expect(titles(id('Chapter'))).toEqual(order);
  });

  it('refuses to move a folder into its own subtree, a node into itself, or a root anywhere', () => {
    const { meta, id } = open({ manuscript: [folder('Outer', {}, [folder('Inner', {}, [text('Deep')])])] });
    const before = JSON.stringify(meta);
    expect(moveNode(id('Outer'), id('Deep'), 0)).toBe(false);
    expect(moveNode(id('Outer'), id('Outer'), 0)).toBe(false);
    expect(moveNode(meta.draftId, meta.researchId, 0)).toBe(false);
    expect(moveNode(meta.trashId, 'ROOT', 0)).toBe(false);
    expect(JSON.stringify(meta)).toBe(before);
    expect(canMove(id('Deep'), id('Outer'))).toBe(true);
  });

  it('stamps the moved node as modified', () => {
    const { meta, id } = fourScenes();
    meta.nodes[id('A')].modified = 0;
    moveNode(id('A'), meta.researchId, 0);
    expect(meta.nodes[id('A')].modified).toBeGreaterThan(0);
  });
});

describe('nudgeNode', () => {
  it.each<[string, NudgeDirection, string, string[]]>([
    ['D', 'down', 'Chapter', ['A', 'B', 'C', 'D']],
    ['A', 'up', 'Chapter', ['A', 'B', 'C', 'D']],
    ['B', 'down', 'Chapter', ['A', 'C', 'B', 'D']],
    ['C', 'up', 'Chapter', ['A', 'C', 'B', 'D']],
    ['C', 'in', 'B', ['C']],
    ['A', 'in', 'Chapter', ['A', 'B', 'C', 'D']],
  ])('moves %s %s, leaving %s holding %j', (title, direction, parent, order) => {
    const { id, titles } = fourScenes();
    nudgeNode(id(title), direction);
    expect(titles(id(parent))).toEqual(order);
  });

  it('moves an item of the top level into the Trash root before it, remembering nothing and saying nothing', () => {
    const { meta, id, titles } = open({ top: [text('Loose')] });
    meta.top.splice(meta.top.indexOf(id('Loose')), 1);
    meta.top.push(id('Loose'));
    nudgeNode(id('Loose'), 'in');
    expect(titles(meta.trashId)).toEqual(['Loose']);
    expect(meta.nodes[id('Loose')]).not.toHaveProperty('trashedFrom');
    expect(store.toast).toBe('');
  });

  it('moves out of a folder to just after it, but never out of a root', () => {
    const { meta, id, titles } = fourScenes();
    nudgeNode(id('B'), 'out');
    expect(titles(meta.draftId)).toEqual(['Chapter', 'B']);
    nudgeNode(id('B'), 'out');
    expect(parentOf(meta, id('B'))).toBe(meta.draftId);
  });
});

describe('createNode', () => {
  it.each([
    ['a text with children', 'Stack', 'Chapter', ['Stack', 'Untitled', 'Loose']],
    ['a folder', 'Chapter', 'Chapter', ['Stack', 'Loose', 'Untitled']],
    ['the Trash', 'Trash', 'Manuscript', ['Chapter', 'Untitled']],
    ['an item in the Trash', 'Gone', 'Manuscript', ['Chapter', 'Untitled']],
  ])('with %s selected adds to the right place', (_, selected, parent, order) => {
    const { id, titles } = open({
      manuscript: [folder('Chapter', {}, [text('Stack', {}, [text('Under')]), text('Loose')])],
      trash: [text('Gone')],
    });
    store.selected = id(selected);
    const created = createNode('text');
    expect(titles(id(parent))).toEqual(order);
    expect(store).toMatchObject({ selected: created, renaming: created });
    expect(store.contents[created]).toBe('');
  });

  it.each([
    ['Manuscript', true, 'l3'],
    ['Research', false, null],
    ['Scene', true, 'l3'],
    ['Fact', false, null],
    ['Loose', false, null],
  ])('gives a text beside or inside %s include %s and label %s', (selected, include, label) => {
    const { meta, id } = open({
      manuscript: [folder('Chapter', {}, [text('Scene')])],
      research: [text('Fact')],
      top: [text('Loose')],
    });
    store.selected = id(selected);
    const created = meta.nodes[createNode('text', { title: 'Note', rename: false })];
    expect(created).toMatchObject({ title: 'Note', include, label });
    expect(store.renaming).not.toBe(created.id);
  });

  it('names a new folder "New Folder" and gives it no label', () => {
    const { meta } = open({});
    expect(meta.nodes[createNode('folder')]).toMatchObject({ title: 'New Folder', label: null });
  });
});

describe('trash', () => {
  it('selects the Manuscript after trashing its only child, and says so', () => {
    const { meta, id, titles } = open({ manuscript: [text('Only')] });
    moveToTrash(id('Only'));
    expect(titles(meta.trashId)).toEqual(['Only']);
    expect(meta.nodes[id('Only')].trashedFrom).toBe(meta.draftId);
    expect(store).toMatchObject({ selected: meta.draftId, toast: 'Moved to Trash' });
  });

  it('selects the previous sibling after trashing the last item of the top level', () => {
    const { meta, id } = open({ top: [folder('Loose')] });
    meta.top.splice(meta.top.indexOf(id('Loose')), 1);
    meta.top.push(id('Loose'));
    moveToTrash(id('Loose'));
    expect(meta.nodes[id('Loose')].trashedFrom).toBeNull();
    expect(store.selected).toBe(meta.trashId);
  });

  it('leaves an item that is already in the Trash where it is', () => {
    const { meta, id, titles } = open({ trash: [folder('Box', {}, [text('Inner')])] });
    store.selected = id('Inner');
    moveToTrash(id('Inner'));
    expect(titles(id('Box'))).toEqual(['Inner']);
    expect(meta.nodes[id('Inner')]).not.toHaveProperty('trashedFrom');
    expect(store).toMatchObject({ selected: id('Inner'), toast: '' });
  });

  it('restores an item to its old folder, or to the Manuscript once that folder is trashed too', () => {
    const { meta, id, titles } = open({ research: [folder('Notes', {}, [text('One'), text('Two')])] });
    moveToTrash(id('One'));
    restoreFromTrash(id('One'));
    expect(titles(id('Notes'))).toEqual(['Two', 'One']);
    expect(meta.nodes[id('One')]).not.toHaveProperty('trashedFrom');
    expect(store.toast).toBe('Restored');

    moveToTrash(id('Two'));
    moveToTrash(id('Notes'));
    restoreFromTrash(id('Two'));
    expect(parentOf(meta, id('Two'))).toBe(meta.draftId);
  });

  it.each([
    [[folder('Box', {}, [text('One'), text('Two')])], 'Deleted 3 items for good'],
    [[text('One')], 'Deleted 1 item for good'],
    [[], 'Trash is already empty'],
  ])('empties the Trash for good and counts every node', (trash, message) => {
    const { meta } = open({ manuscript: [text('Kept')], trash });
    store.selected = meta.nodes[meta.trashId].children[0] ?? store.selected;
    emptyTrash();
    expect(Object.keys(meta.nodes)).toHaveLength(4);
    expect(meta.nodes[meta.trashId].children).toEqual([]);
    expect(store.meta!.nodes[store.selected!]).toBeDefined();
    expect(store.toast).toBe(message);
  });
});

it('duplicates a folder with new ids throughout, copying texts but not snapshots', () => {
  const { meta, id, titles } = open({
    manuscript: [
      folder('Chapter', { synopsis: 'Tides' }, [
        text('One', { html: '<p>one</p>' }, [text('Under', { html: '<p>u</p>' })]),
      ]),
      text('After'),
    ],
  });
  store.snaps[id('One')] = [{ at: 1, title: '', html: '' }];
  duplicateNode(id('Chapter'));
  expect(titles(meta.draftId)).toEqual(['Chapter', 'Chapter copy', 'After']);
  const copy = meta.nodes[store.selected!];
  expect(copy).toMatchObject({ title: 'Chapter copy', synopsis: 'Tides' });
  const [oneCopy] = copy.children;
  const [underCopy] = meta.nodes[oneCopy].children;
  expect([copy.id, oneCopy, underCopy]).not.toContain(id('One'));
  expect(new Set([copy.id, oneCopy, underCopy, id('Chapter'), id('One'), id('Under')]).size).toBe(6);
  expect([meta.nodes[oneCopy].title, store.contents[oneCopy], store.contents[underCopy]]).toEqual([
    'One',
    '<p>one</p>',
    '<p>u</p>',
  ]);
  expect(store.snaps[oneCopy]).toBeUndefined();
});

it('changes nothing when a document is given the text it already has', () => {
  const { meta, id } = open({ manuscript: [text('One', { html: '<p>same</p>' })] });
  store.hasProject = true;
  meta.nodes[id('One')].modified = 5;
  setContent(id('One'), '<p>same</p>');
  expect(meta.nodes[id('One')].modified).toBe(5);
  expect(store.save.state).toBe('saved');
  setContent(id('One'), '<p>new words here</p>');
  expect(meta.nodes[id('One')]).toMatchObject({ words: 3 });
  expect(store.save.state).toBe('saving');
});

describe('a damaged outline whose nodes hold each other', () => {
  // C and D list each other as children and stand in no other list.
  function looped() {
    const opened = open({ manuscript: [text('Scene')], research: [folder('C', {}, [folder('D')])] });
    const { meta, id } = opened;
    meta.nodes[meta.researchId].children = [];
    meta.nodes[id('D')].children.push(id('C'));
    return opened;
  }

  it('still answers whether a node may move into the loop', () => {
    const { id } = looped();
    expect(canMove(id('Scene'), id('C'))).toBe(true);
    expect(canMove(id('C'), id('D'))).toBe(false);
  });

  it('duplicates each node of the loop once', () => {
    const { meta, id } = looped();
    const before = Object.keys(meta.nodes).length;
    duplicateNode(id('C'));
    expect(Object.keys(meta.nodes)).toHaveLength(before + 2);
    const copy = meta.nodes[store.selected!];
    expect(copy.title).toBe('C copy');
    expect(meta.nodes[copy.children[0]]).toMatchObject({ title: 'D', children: [] });
  });
});
