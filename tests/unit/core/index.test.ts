import { describe, expect, it } from 'vitest';
import * as core from '../../../frontend/core';
import type { BinderNode, NodeAtDepth, ProjectData } from '../../../frontend/core';

describe('the core entry', () => {
  it.each([
    'newId',
    'newNode',
    'countWords',
    'todayKey',
    'newProjectSkeleton',
    'blankTemplate',
    'novelTemplate',
    'sampleProject',
    'htmlToText',
    'htmlToMarkdown',
    'escapeHtml',
    'childrenOf',
    'parentOf',
    'isRoot',
    'isContainer',
    'isInTrash',
    'isInManuscript',
    'descendants',
    'nodePath',
    'manuscriptWords',
    'subtreeWords',
    'ensureDaySession',
    'wordsToday',
  ])('exports the function %s', (name) => {
    expect(typeof (core as Record<string, unknown>)[name]).toBe('function');
  });

  it('exports the constants and the record types that go with them', () => {
    expect(core.rootParent).toBe('ROOT');
    expect(core.defaultLabels).toHaveLength(5);
    expect(core.defaultStatuses).toHaveLength(5);
    expect(core.characterSheet).toContain('<h2>Wants</h2>');
    expect(core.placeSheet).toContain('<h2>Where it is</h2>');
    const project: ProjectData = core.sampleProject();
    const first: NodeAtDepth = core.descendants(project.meta, project.meta.draftId)[0];
    const node: BinderNode = project.meta.nodes[first.id];
    expect([first.depth, node.title]).toEqual([0, 'Chapter 1: The Pans']);
  });
});
