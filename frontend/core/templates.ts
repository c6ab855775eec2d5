// The new project's skeleton, the Blank and Novel templates and their ready-made sheets.
import { defaultCompileSettings, defaultLabels, defaultStatuses, defaultTargets, newNode } from './model';
import type { BinderNode, Contents, ProjectData, ProjectMeta } from './types';

/** The headings of a character sheet, each over an empty paragraph. */
export const characterSheet =
  '<h2>Role in the story</h2><p></p><h2>Wants</h2><p></p><h2>Needs</h2><p></p><h2>Appearance</h2><p></p>' +
  '<h2>Voice and habits</h2><p></p><h2>Backstory</h2><p></p><h2>Arc</h2><p></p>';

/** The headings of a place sheet, each over an empty paragraph. */
export const placeSheet =
  '<h2>Where it is</h2><p></p><h2>What it looks, sounds and smells like</h2><p></p>' +
  '<h2>Who goes there</h2><p></p><h2>What happens here</h2><p></p>';

export interface ProjectSkeleton {
  meta: ProjectMeta;
  /** File the node under the parent, or in no list for null (the caller then places it in `top`). */
  add: (node: BinderNode, parent: BinderNode | null) => BinderNode;
  draft: BinderNode;
  research: BinderNode;
  trash: BinderNode;
  contents: Contents;
}

/** Make a project with only its three roots, and the function that files further nodes into it. */
export function newProjectSkeleton(title: string, author: string): ProjectSkeleton {
  const nodes: Record<string, BinderNode> = {};
  const add = (node: BinderNode, parent: BinderNode | null): BinderNode => {
    nodes[node.id] = node;
    if (parent) parent.children.push(node.id);
    return node;
  };
  const draft = add(newNode('draft', 'Manuscript'), null);
  const research = add(newNode('research', 'Research'), null);
  const trash = add(newNode('trash', 'Trash'), null);
  const meta: ProjectMeta = {
    version: 1,
    title,
    author,
    created: Date.now(),
    nodes,
    top: [draft.id, research.id, trash.id],
    draftId: draft.id,
    researchId: research.id,
    trashId: trash.id,
    labels: defaultLabels.map((label) => ({ ...label })),
    statuses: defaultStatuses.map((status) => ({ ...status })),
    targets: defaultTargets(),
    compile: defaultCompileSettings(),
  };
  return { meta, add, draft, research, trash, contents: {} };
}

/** Make an empty project: one chapter folder holding one scene with no text. */
export function blankTemplate(title = 'Untitled Project', author = ''): ProjectData {
  const { meta, add, draft, contents } = newProjectSkeleton(title, author);
  const chapter = add(newNode('folder', 'Chapter 1'), draft);
  add(newNode('text', 'Scene 1'), chapter);
  return { meta, contents };
}

/** Make a novel project: a first chapter and scene, and excluded folders of character, place and idea sheets. */
export function novelTemplate(title = 'Untitled Novel', author = ''): ProjectData {
  const { meta, add, draft, contents } = newProjectSkeleton(title, author);
  const chapter = add(newNode('folder', 'Chapter 1', { label: 'l2' }), draft);
  const scene = add(newNode('text', 'Scene 1', { label: 'l3', status: 's1' }), chapter);
  contents[scene.id] = '';

  const characters = add(newNode('folder', 'Characters', { include: false }), null);
  const places = add(newNode('folder', 'Places', { include: false }), null);
  const notes = add(newNode('folder', 'Notes', { include: false }), null);
  meta.top.splice(meta.top.indexOf(draft.id) + 1, 0, characters.id, places.id, notes.id);

  const protagonist = add(newNode('text', 'Protagonist', { include: false }), characters);
  contents[protagonist.id] = characterSheet;
  const setting = add(newNode('text', 'Main setting', { include: false }), places);
  contents[setting.id] = placeSheet;
  const idea = add(newNode('text', 'Story idea', { include: false }), notes);
  contents[idea.id] = '<p>What is this story about, in one sentence?</p>';
  return { meta, contents };
}
