import { describe, expect, it } from 'vitest';
import { plainCopy } from '../../../frontend/core/storage/backend';
import type { ProjectMeta } from '../../../frontend/core/types';
import { validateProject } from '../../../frontend/core/validate';
import { buildProject, folder, text } from '../fixtures';

function project() {
  const built = buildProject({ manuscript: [folder('Chapter', {}, [text('Scene', { html: '<p>Hi</p>' })])] });
  const scene = built.id('Scene');
  const meta = plainCopy(built.meta) as unknown as Record<string, unknown> & ProjectMeta;
  const snaps = { [scene]: [{ at: 1, title: '', html: '<p>Old</p>' }] };
  return { meta, contents: { ...built.contents }, snaps, id: built.id, scene };
}

type Fixture = ReturnType<typeof project>;

describe('validateProject', () => {
  it('takes a sound project as it is', () => {
    const { meta, contents, snaps, scene } = project();
    const checked = validateProject(meta, contents, snaps);
    expect(checked?.meta.nodes).toEqual(meta.nodes);
    expect(checked?.meta.top).toEqual(meta.top);
    expect(checked?.contents[scene]).toBe('<p>Hi</p>');
    expect(checked?.snaps).toEqual(snaps);
  });

  const refused: [string, (p: Fixture) => void][] = [
    ['labels that are an object', (p) => (p.meta.labels = {} as never)],
    ['an id listed twice in top', (p) => p.meta.top.push(p.meta.top[0])],
    ['a child listed twice', (p) => p.meta.nodes[p.id('Chapter')].children.push(p.scene)],
    ['a child also at the top', (p) => p.meta.top.push(p.scene)],
    ['a child under two parents', (p) => p.meta.nodes[p.meta.researchId].children.push(p.scene)],
    ['top that is an object', (p) => (p.meta.top = {} as never)],
    ['a null node', (p) => (p.meta.nodes[p.scene] = null as never)],
    ['a node whose id is not its key', (p) => (p.meta.nodes[p.scene].id = 'other')],
    ['a node of an unknown type', (p) => (p.meta.nodes[p.scene].type = 'chapter' as never)],
    [
      'a node without its children list',
      (p) => delete (p.meta.nodes[p.meta.draftId] as Partial<object>)['children' as never],
    ],
    ['keywords that are not strings', (p) => (p.meta.nodes[p.scene].keywords = [1] as never)],
    ['a time that is not a number', (p) => (p.meta.nodes[p.scene].modified = 'now' as never)],
    ['a missing Research root', (p) => (p.meta.researchId = p.scene)],
    ['a Manuscript root left out of top', (p) => p.meta.top.shift()],
    [
      'a node keyed by a built-in name',
      (p) => (p.meta.nodes['constructor'] = { ...p.meta.nodes[p.scene], id: 'constructor', children: [] }),
    ],
    ['a status that is a string', (p) => (p.meta.statuses = ['To Do'] as never)],
    ['a target that is not finite', (p) => (p.meta.targets = { draft: Infinity, session: 1, deadline: '' })],
    ['an unknown compile format', (p) => (p.meta.compile = { ...p.meta.compile, format: 'pdf' as never })],
    ['a document text that is not a string', (p) => (p.contents[p.scene] = 5 as never)],
    ['contents that are a list', (p) => (p.contents = [] as never)],
    ['a snapshot list that is not a list', (p) => (p.snaps[p.scene] = {} as never)],
    ['a snapshot without its time', (p) => (p.snaps[p.scene] = [{ title: '', html: '' }] as never)],
  ];
  it.each(refused)('refuses %s', (_, damage) => {
    const fixture = project();
    damage(fixture);
    expect(validateProject(fixture.meta, fixture.contents, fixture.snaps)).toBeNull();
  });

  it('refuses what is not an outline at all', () => {
    for (const meta of [null, 'x', [], { nodes: [] }]) expect(validateProject(meta, {}, {})).toBeNull();
  });

  it('fills what may be missing and leaves out what names no node', () => {
    const { meta, scene } = project();
    delete (meta as Partial<ProjectMeta>).labels;
    delete (meta as Partial<ProjectMeta>).targets;
    delete (meta as Partial<ProjectMeta>).compile;
    delete (meta.nodes[scene] as Partial<ProjectMeta['nodes'][string]>).keywords;
    meta.nodes[meta.draftId].children.push('gone');
    meta.ui = { selected: 'constructor' };
    const checked = validateProject(meta, undefined, null);
    expect(checked?.meta.labels).toEqual([]);
    expect(checked?.meta.targets).toEqual({ draft: 80000, session: 1000, deadline: '' });
    expect(checked?.meta.compile.format).toBe('manuscript');
    expect(checked?.meta.nodes[scene].keywords).toEqual([]);
    expect(checked?.meta.nodes[meta.draftId].children).not.toContain('gone');
    expect(checked?.meta.ui?.selected).toBeNull();
    expect(checked?.contents).toEqual({});
    expect(checked?.snaps).toEqual({});
  });

  it('keeps the fields a record came with', () => {
    const { meta, contents, snaps, scene } = project();
    (meta.nodes[scene] as unknown as Record<string, unknown>).colourway = 'kept';
    meta.extra = { a: 1 };
    const checked = validateProject(meta, contents, snaps) as unknown as { meta: Record<string, unknown> };
    expect(checked.meta.extra).toEqual({ a: 1 });
    expect((checked.meta.nodes as Record<string, Record<string, unknown>>)[scene].colourway).toBe('kept');
  });
});
