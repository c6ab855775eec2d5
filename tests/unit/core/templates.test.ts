import { describe, expect, it } from 'vitest';
import { countWords, defaultLabels } from '../../../frontend/core/model';
import { sampleProject } from '../../../frontend/core/sample';
import {
  blankTemplate,
  characterSheet,
  newProjectSkeleton,
  novelTemplate,
  placeSheet,
} from '../../../frontend/core/templates';
import { childrenOf, manuscriptWords } from '../../../frontend/core/tree';
import type { ProjectData } from '../../../frontend/core/types';

const titles = (project: ProjectData, ids: string[]) => ids.map((id) => project.meta.nodes[id].title);
const byTitle = (project: ProjectData, title: string) => {
  const node = Object.values(project.meta.nodes).find((candidate) => candidate.title === title);
  if (!node) throw new Error(`no node titled ${title}`);
  return node;
};

// Every node's words from its text, as a project is counted when it is put into the store.
function countAll(project: ProjectData): void {
  for (const node of Object.values(project.meta.nodes)) node.words = countWords(project.contents[node.id]);
}

describe('newProjectSkeleton', () => {
  it('makes the three roots in the top level with the default settings and no session', () => {
    const { meta, draft, research, trash, contents } = newProjectSkeleton('Book', 'Ann');
    expect(meta.top).toEqual([draft.id, research.id, trash.id]);
    expect([draft.type, research.type, trash.type]).toEqual(['draft', 'research', 'trash']);
    expect(titles({ meta, contents }, meta.top)).toEqual(['Manuscript', 'Research', 'Trash']);
    expect(meta).toMatchObject({
      version: 1,
      title: 'Book',
      author: 'Ann',
      draftId: draft.id,
      researchId: research.id,
      trashId: trash.id,
      targets: { draft: 80000, session: 1000, deadline: '' },
      compile: { format: 'manuscript', titlePage: true, chapterTitles: true, sceneSep: '#' },
    });
    expect(Object.keys(meta.nodes)).toHaveLength(3);
    expect(meta).not.toHaveProperty('session');
    expect(meta).not.toHaveProperty('ui');
    expect(contents).toEqual({});
  });

  it('files a node under its parent, or in no list when there is none', () => {
    const { meta, add, draft } = newProjectSkeleton('Book', '');
    const chapter = add({ ...draft, id: 'c1', type: 'folder', children: [] }, draft);
    const loose = add({ ...draft, id: 'c2', type: 'folder', children: [] }, null);
    expect(meta.nodes.c1).toBe(chapter);
    expect(meta.nodes.c2).toBe(loose);
    expect(draft.children).toEqual(['c1']);
    expect(meta.top).not.toContain('c2');
  });

  it('gives each project its own copies of the default labels and statuses', () => {
    const first = newProjectSkeleton('One', '');
    first.meta.labels[0].name = 'Renamed';
    first.meta.labels.pop();
    first.meta.statuses[0].name = 'Renamed';
    const second = newProjectSkeleton('Two', '');
    expect(defaultLabels[0].name).toBe('Concept');
    expect(second.meta.labels.map((label) => label.name)).toEqual([
      'Concept',
      'Chapter',
      'Scene',
      'Idea',
      'Notes',
    ]);
    expect(second.meta.statuses[0].name).toBe('To Do');
  });
});

describe('blankTemplate', () => {
  it('holds one chapter with one scene and no texts', () => {
    const project = blankTemplate();
    const { meta } = project;
    expect(meta.title).toBe('Untitled Project');
    expect(meta.author).toBe('');
    expect(Object.keys(meta.nodes)).toHaveLength(5);
    expect(project.contents).toEqual({});
    expect(titles(project, meta.top)).toEqual(['Manuscript', 'Research', 'Trash']);
    const [chapterId] = childrenOf(meta, meta.draftId);
    expect(titles(project, [chapterId, ...childrenOf(meta, chapterId)])).toEqual(['Chapter 1', 'Scene 1']);
    expect(Object.values(meta.nodes).every((node) => node.include && !node.label && !node.status)).toBe(true);
  });
});

describe('novelTemplate', () => {
  it('holds a first scene and the excluded Characters, Places and Notes beside the Manuscript', () => {
    const project = novelTemplate('Tide', 'Bea');
    const { meta, contents } = project;
    expect([meta.title, meta.author]).toEqual(['Tide', 'Bea']);
    expect(Object.keys(meta.nodes)).toHaveLength(11);
    expect(Object.keys(contents)).toHaveLength(4);
    expect(titles(project, meta.top)).toEqual([
      'Manuscript',
      'Characters',
      'Places',
      'Notes',
      'Research',
      'Trash',
    ]);
    for (const node of Object.values(meta.nodes)) {
      const outsideManuscript = node.id !== meta.draftId && !['Chapter 1', 'Scene 1'].includes(node.title);
      const fixedRoot = node.id === meta.researchId || node.id === meta.trashId;
      expect(node.include, node.title).toBe(!outsideManuscript || fixedRoot);
    }
    expect(byTitle(project, 'Chapter 1')).toMatchObject({ label: 'l2', status: null });
    const scene = byTitle(project, 'Scene 1');
    expect(scene).toMatchObject({ label: 'l3', status: 's1' });
    expect(contents[scene.id]).toBe('');
    expect(contents[byTitle(project, 'Protagonist').id]).toBe(characterSheet);
    expect(contents[byTitle(project, 'Main setting').id]).toBe(placeSheet);
    expect(childrenOf(meta, byTitle(project, 'Notes').id)).toEqual([byTitle(project, 'Story idea').id]);
  });

  it('defaults its title to Untitled Novel and counts no words in the Manuscript', () => {
    const project = novelTemplate();
    countAll(project);
    expect(project.meta.title).toBe('Untitled Novel');
    expect(manuscriptWords(project.meta)).toBe(0);
    expect(byTitle(project, 'Story idea').words).toBe(8);
  });

  it.each([
    ['the character sheet', characterSheet, 12],
    ['the place sheet', placeSheet, 16],
  ])('gives %s its headings over empty paragraphs', (_name, sheet, words) => {
    expect(sheet).toMatch(/^(<h2>[^<]+<\/h2><p><\/p>)+$/);
    expect(countWords(sheet)).toBe(words);
  });
});

describe('sampleProject', () => {
  it('is The Salt Road, with a manuscript target of 60000', () => {
    const { meta } = sampleProject();
    expect([meta.title, meta.author]).toEqual(['The Salt Road', 'Sample Author']);
    expect(meta.targets).toEqual({ draft: 60000, session: 1000, deadline: '' });
    expect(meta.labels).toHaveLength(5);
    expect(meta.statuses).toHaveLength(5);
    expect(meta).not.toHaveProperty('session');
  });

  it('lays out its sixteen nodes in the order of the outline', () => {
    const project = sampleProject();
    const { meta } = project;
    const outline = (id: string): unknown =>
      childrenOf(meta, id).map((child) =>
        meta.nodes[child].children.length
          ? { [meta.nodes[child].title]: outline(child) }
          : meta.nodes[child].title,
      );
    expect(Object.keys(meta.nodes)).toHaveLength(16);
    expect(outline('ROOT')).toEqual([
      {
        Manuscript: [
          { 'Chapter 1: The Pans': ['Morning at the pans', 'The notice', 'Night tally'] },
          { 'Chapter 2: The Causeway': ['Loading in the dark', 'The tide table'] },
        ],
      },
      { Characters: ['Mara Halvane', 'Tobin Halvane'] },
      { Places: ['The salt pans'] },
      { Research: ['Start here'] },
      'Trash',
    ]);
  });

  it('gives the scenes their labels, statuses and synopses', () => {
    const project = sampleProject();
    const chapter = byTitle(project, 'Chapter 1: The Pans');
    expect(chapter.children.map((id) => project.meta.nodes[id].status)).toEqual(['s3', 's2', 's1']);
    expect(byTitle(project, 'The tide table')).toMatchObject({ label: 'l4', status: 's1', include: true });
    expect(byTitle(project, 'The salt pans')).toMatchObject({
      label: null,
      include: false,
      synopsis: 'Clay-walled evaporation pans on the tidal flats.',
    });
    expect(byTitle(project, 'Tobin Halvane').synopsis).toBe(
      'Nineteen. Mara’s brother. Wants to leave on the last wagon.',
    );
    const outside = ['Characters', 'Places', 'Mara Halvane', 'Tobin Halvane', 'The salt pans', 'Start here'];
    expect(outside.map((title) => byTitle(project, title).include)).toEqual(outside.map(() => false));
  });

  it('has a text entry for every text, none for the folders', () => {
    const project = sampleProject();
    const texts = Object.values(project.meta.nodes).filter((node) => node.type === 'text');
    expect(Object.keys(project.contents).sort()).toEqual(texts.map((node) => node.id).sort());
    expect(texts).toHaveLength(9);
  });

  it('counts the words of each text and 173 in the Manuscript', () => {
    const project = sampleProject();
    countAll(project);
    const words = [
      'Morning at the pans',
      'The notice',
      'Night tally',
      'Loading in the dark',
      'The tide table',
      'Mara Halvane',
      'Tobin Halvane',
      'The salt pans',
      'Start here',
    ].map((title) => byTitle(project, title).words);
    expect(words).toEqual([118, 55, 0, 0, 0, 23, 12, 16, 151]);
    expect(manuscriptWords(project.meta)).toBe(173);
  });

  it('fills in only the Wants section of Mara’s character sheet', () => {
    const project = sampleProject();
    expect(project.contents[byTitle(project, 'Mara Halvane').id]).toBe(
      characterSheet.replace(
        '<h2>Wants</h2><p></p>',
        '<h2>Wants</h2><p>To keep the pans in the family through one more winter.</p>',
      ),
    );
  });

  it('builds the same project with new ids on every call', () => {
    const first = sampleProject();
    const second = sampleProject();
    const shape = (project: ProjectData) =>
      Object.values(project.meta.nodes).map((node) => [node.title, node.type, project.contents[node.id]]);
    expect(shape(second)).toEqual(shape(first));
    const firstIds = new Set(Object.keys(first.meta.nodes));
    expect(Object.keys(second.meta.nodes).some((id) => firstIds.has(id))).toBe(false);
  });
});
