import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  childrenOf,
  descendantIds,
  descendants,
  ensureDaySession,
  isContainer,
  isInManuscript,
  isInTrash,
  isRoot,
  manuscriptWords,
  nodePath,
  nodePaths,
  parentOf,
  rootParent,
  subtreeWords,
  wordsToday,
} from '../../../frontend/core/tree';
import { newNode } from '../../../frontend/core/model';
import { buildProject, folder, text } from '../fixtures';

afterEach(() => {
  vi.useRealTimers();
});

function project() {
  return buildProject({
    manuscript: [
      folder('Chapter', {}, [
        text('Stack', { words: 10 }, [
          text('Part A', { words: 3 }),
          text('Part B', { words: 4, include: false }),
        ]),
      ]),
      folder('Cut chapter', { include: false }, [text('Kept scene', { words: 20 })]),
    ],
    research: [text('Notes', { words: 100 })],
    trash: [folder('Old', {}, [text('Old scene', { words: 7 })])],
    top: [folder('Characters', { include: false })],
  });
}

describe('tree structure', () => {
  it('gives the tree’s own lists as children, the top level for ROOT and a fresh empty list for no node', () => {
    const { meta, id } = project();
    expect(childrenOf(meta, rootParent)).toBe(meta.top);
    expect(childrenOf(meta, id('Chapter'))).toBe(meta.nodes[id('Chapter')].children);
    expect(childrenOf(meta, 'missing')).toEqual([]);
    childrenOf(meta, 'missing').push('x');
    expect(childrenOf(meta, 'missing')).toEqual([]);
  });

  it('finds the parent, ROOT for the top level and null for an id that no list holds', () => {
    const { meta, id } = project();
    expect(parentOf(meta, id('Part A'))).toBe(id('Stack'));
    expect(parentOf(meta, id('Characters'))).toBe(rootParent);
    expect(parentOf(meta, meta.trashId)).toBe(rootParent);
    expect(parentOf(meta, 'missing')).toBeNull();
  });

  it('finds the parent again after each change of the lists, never the one found before', () => {
    const { meta, id } = project();
    const partA = id('Part A');
    const stack = meta.nodes[id('Stack')].children;
    expect(parentOf(meta, partA)).toBe(id('Stack'));
    stack.splice(stack.indexOf(partA), 1);
    meta.nodes[id('Characters')].children.push(partA);
    expect(parentOf(meta, partA)).toBe(id('Characters'));
    meta.top.push(partA);
    expect(parentOf(meta, partA)).toBe(rootParent);
    meta.top.pop();
    meta.nodes[id('Characters')].children.pop();
    expect(parentOf(meta, partA)).toBeNull();
  });

  it('tells the three roots from other items', () => {
    const { meta, id } = project();
    expect([meta.draftId, meta.researchId, meta.trashId].map((root) => isRoot(meta, root))).toEqual([
      true,
      true,
      true,
    ]);
    expect(isRoot(meta, id('Characters'))).toBe(false);
    expect(isRoot(meta, 'missing')).toBe(false);
  });

  it.each([
    ['a folder without children', newNode('folder'), true],
    ['a root', newNode('draft'), true],
    ['a text without children', newNode('text'), false],
    ['a text with a child', newNode('text', '', { children: ['x'] }), true],
    ['no node', undefined, false],
  ])('counts %s as a container or not', (_name, node, expected) => {
    expect(isContainer(node)).toBe(expected);
  });

  it('lists descendants depth-first with their depth, a text before its own children', () => {
    const { meta, id } = project();
    expect(descendants(meta, id('Chapter')).map((node) => [node.title, node.depth])).toEqual([
      ['Stack', 0],
      ['Part A', 1],
      ['Part B', 1],
    ]);
    expect(descendants(meta, 'missing')).toEqual([]);
  });

  it('lists the same descendants by id and depth, skipping ids without a node', () => {
    const { meta, id } = project();
    meta.nodes[id('Stack')].children.splice(1, 0, 'ghost');
    expect(descendantIds(meta, id('Chapter'))).toEqual(
      descendants(meta, id('Chapter')).map((node) => ({ id: node.id, depth: node.depth })),
    );
    expect(descendantIds(meta, id('Chapter'))).toHaveLength(3);
  });

  it('gives copies of the nodes, so that changing one leaves the tree alone', () => {
    const { meta, id } = project();
    const [stack] = descendants(meta, id('Chapter'));
    stack.title = 'Changed';
    stack.children.pop();
    expect(meta.nodes[id('Stack')].title).toBe('Stack');
    expect(meta.nodes[id('Stack')].children).toHaveLength(2);
  });

  it('skips listed ids that have no node', () => {
    const { meta, id } = project();
    meta.nodes[id('Stack')].children.splice(1, 0, 'ghost');
    expect(descendants(meta, id('Chapter')).map((node) => node.title)).toEqual(['Stack', 'Part A', 'Part B']);
  });

  it('gives the path from the top level down to the node', () => {
    const { meta, id } = project();
    expect(nodePath(meta, id('Part A')).map((node) => node.title)).toEqual([
      'Manuscript',
      'Chapter',
      'Stack',
      'Part A',
    ]);
    expect(nodePath(meta, meta.draftId).map((node) => node.title)).toEqual(['Manuscript']);
    expect(nodePath(meta, 'missing')).toEqual([]);
  });

  it('stops the path going up at an orphaned node', () => {
    const { meta, id } = project();
    meta.nodes[id('Chapter')].children = [];
    expect(nodePath(meta, id('Part A')).map((node) => node.title)).toEqual(['Stack', 'Part A']);
  });

  it('gives every path at once as nodePath gives it, also in a damaged outline', () => {
    const { meta, id } = project();
    meta.nodes[id('Chapter')].children = [];
    meta.nodes[id('Old')].children.push(id('Part B'));
    meta.nodes[id('Part A')].children.push(id('Notes'));
    meta.nodes[id('Notes')].children.push(id('Part A'));
    meta.nodes[meta.trashId].children.push(meta.draftId);
    const pathOf = nodePaths(meta);
    for (const node of [...Object.values(meta.nodes), { id: 'missing' }])
      expect(pathOf(node.id)).toEqual(nodePath(meta, node.id));
    expect(pathOf(id('Part B')).map((node) => node.title)).toEqual(['Stack', 'Part B']);
    expect(pathOf(meta.draftId).map((node) => node.title)).toEqual(['Manuscript']);
  });

  it('places items in the Trash and the Manuscript by their ancestors', () => {
    const { meta, id } = project();
    expect(isInTrash(meta, meta.trashId)).toBe(false);
    expect(isInTrash(meta, id('Old'))).toBe(true);
    expect(isInTrash(meta, id('Old scene'))).toBe(true);
    expect(isInTrash(meta, id('Part A'))).toBe(false);
    expect(isInManuscript(meta, meta.draftId)).toBe(true);
    expect(isInManuscript(meta, id('Part B'))).toBe(true);
    expect(isInManuscript(meta, id('Notes'))).toBe(false);
    expect(isInManuscript(meta, 'missing')).toBe(false);
  });

  it('returns from a damaged outline that holds a loop', () => {
    const { meta, id } = project();
    meta.nodes[id('Part A')].children.push(id('Stack'));
    expect(descendants(meta, id('Stack')).map((node) => node.title)).toEqual(['Part A', 'Part B']);
    expect(isInTrash(meta, id('Part A'))).toBe(false);
  });
});

describe('word totals', () => {
  it('counts every included item of the Manuscript, also inside an excluded folder', () => {
    const { meta } = project();
    meta.nodes[meta.draftId].words = 1000;
    // Stack 10 + Part A 3 + Kept scene 20; Part B is excluded, the root's own words do not count.
    expect(manuscriptWords(meta)).toBe(33);
  });

  it('counts a whole subtree whatever its items’ include', () => {
    const { meta, id } = project();
    expect(subtreeWords(meta, id('Stack'))).toBe(17);
    expect(subtreeWords(meta, id('Cut chapter'))).toBe(20);
    expect(subtreeWords(meta, 'missing')).toBe(0);
  });
});

describe('day session', () => {
  it('starts a session at the manuscript total when there is none', () => {
    vi.useFakeTimers({ now: Date.UTC(2026, 4, 2, 9) });
    const { meta } = project();
    ensureDaySession(meta);
    expect(meta.session).toEqual({ date: '2026-05-02', start: 33 });
    expect(wordsToday(meta)).toBe(0);
  });

  it('keeps the session of the same day and counts the words written since its start, never below 0', () => {
    vi.useFakeTimers({ now: Date.UTC(2026, 4, 2, 23, 59) });
    const { meta, id } = project();
    meta.session = { date: '2026-05-02', start: 20 };
    ensureDaySession(meta);
    expect(meta.session).toEqual({ date: '2026-05-02', start: 20 });
    expect(wordsToday(meta)).toBe(13);
    // Deleting more than was written today: the total falls below the start.
    meta.nodes[id('Kept scene')].words = 0;
    expect(manuscriptWords(meta)).toBe(13);
    expect(wordsToday(meta)).toBe(0);
  });

  it.each([
    ['of an earlier UTC day', { date: '2026-05-01', start: 5 }],
    ['whose start is not a number', { date: '2026-05-02', start: '5' }],
    ['whose start is NaN', { date: '2026-05-02', start: Number.NaN }],
  ])('replaces a session %s with one that starts at the manuscript total', (_name, stored) => {
    vi.useFakeTimers({ now: Date.UTC(2026, 4, 2, 0, 1) });
    const { meta } = project();
    meta.session = stored as never;
    ensureDaySession(meta);
    expect(meta.session).toEqual({ date: '2026-05-02', start: 33 });
  });

  it('counts from 0 when there is no session', () => {
    const { meta } = project();
    expect(wordsToday(meta)).toBe(33);
  });
});
