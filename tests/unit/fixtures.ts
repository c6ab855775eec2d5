// Builders that make a project tree from a nested literal, for tests.
import { countWords, newNode } from '../../frontend/core/model';
import { newProjectSkeleton } from '../../frontend/core/templates';
import type { BinderNode, Contents, NodeType, ProjectMeta } from '../../frontend/core/types';

/** Node fields to lay over the defaults, and optionally the document's text. */
export type NodeFields = Partial<BinderNode> & { html?: string };

export interface NodeSpec {
  type: NodeType;
  title: string;
  fields: NodeFields;
  children: NodeSpec[];
}

/** Describe a folder with its fields and children. */
export function folder(title: string, fields: NodeFields = {}, children: NodeSpec[] = []): NodeSpec {
  return { type: 'folder', title, fields, children };
}

/** Describe a text with its fields (`html` becomes its document text) and children. */
export function text(title: string, fields: NodeFields = {}, children: NodeSpec[] = []): NodeSpec {
  return { type: 'text', title, fields, children };
}

export interface TreeSpec {
  manuscript?: NodeSpec[];
  research?: NodeSpec[];
  trash?: NodeSpec[];
  /** Items of the top level, placed right after the Manuscript. */
  top?: NodeSpec[];
}

export interface BuiltProject {
  meta: ProjectMeta;
  contents: Contents;
  /** Give the id of the node with this title (the roots are "Manuscript", "Research" and "Trash"). */
  id: (title: string) => string;
}

/**
 * Build a project from nested node descriptions. A node's `words` is the count of its `html` unless
 * given; titles must be unique so that `id` can find them.
 */
export function buildProject(tree: TreeSpec = {}, title = 'Test Project'): BuiltProject {
  const { meta, add, draft, research, trash, contents } = newProjectSkeleton(title, '');
  const ids = new Map<string, string>([
    ['Manuscript', draft.id],
    ['Research', research.id],
    ['Trash', trash.id],
  ]);
  const file = (item: NodeSpec, parent: BinderNode | null): BinderNode => {
    const { html, ...fields } = item.fields;
    if (ids.has(item.title)) throw new Error(`duplicate title in fixture: ${item.title}`);
    const node = add(newNode(item.type, item.title, { words: countWords(html), ...fields }), parent);
    ids.set(item.title, node.id);
    if (html !== undefined) contents[node.id] = html;
    for (const child of item.children) file(child, node);
    return node;
  };
  for (const item of tree.manuscript ?? []) file(item, draft);
  for (const item of tree.research ?? []) file(item, research);
  for (const item of tree.trash ?? []) file(item, trash);
  const topIds = (tree.top ?? []).map((item) => file(item, null).id);
  meta.top.splice(1, 0, ...topIds);
  return {
    meta,
    contents,
    id: (name) => {
      const found = ids.get(name);
      if (found === undefined) throw new Error(`no node titled ${name} in fixture`);
      return found;
    },
  };
}
