// Read-only queries over the project outline, the word totals and the day session.
import { todayKey } from './model';
import type { BinderNode, ProjectMeta } from './types';

/** The pseudo-parent id of the top level. */
export const rootParent = 'ROOT';

/** A copy of a node's fields with its depth below the node asked about (0 for a direct child). */
export interface NodeAtDepth extends BinderNode {
  depth: number;
}

/** Give the tree's own children list of a node, or the top level for "ROOT"; an empty list for no node. */
export function childrenOf(meta: ProjectMeta, id: string): string[] {
  if (id === rootParent) return meta.top;
  return meta.nodes[id]?.children ?? [];
}

// The parent each node was last found under, per outline. A remembered parent is given only once
// its list is seen to hold the node still, so a changed outline is never answered from memory; one
// pass over every list is made only when the memory is out of date.
const knownParents = new WeakMap<ProjectMeta, Map<string, string>>();

/** Give the id of the node's parent, "ROOT" for the top level, or null when no list holds it. */
export function parentOf(meta: ProjectMeta, id: string): string | null {
  if (meta.top.includes(id)) return rootParent;
  const known = knownParents.get(meta)?.get(id);
  if (known !== undefined && meta.nodes[known]?.children.includes(id)) return known;
  const parents = listedParents(meta);
  knownParents.set(meta, parents);
  return parents.get(id) ?? null;
}

/** Remember where a node has just been put, so that finding its parent next needs no pass over the outline. */
export function rememberParent(meta: ProjectMeta, id: string, parent: string): void {
  knownParents.get(meta)?.set(id, parent);
}

// Map each listed id to the first node that lists it.
function listedParents(meta: ProjectMeta): Map<string, string> {
  const parents = new Map<string, string>();
  for (const node of Object.values(meta.nodes)) {
    for (const child of node.children) if (!parents.has(child)) parents.set(child, node.id);
  }
  return parents;
}

/** Tell whether the node is one of the three roots. */
export function isRoot(meta: ProjectMeta, id: string): boolean {
  const type = meta.nodes[id]?.type;
  return type === 'draft' || type === 'research' || type === 'trash';
}

/** Tell whether the node holds other items: anything but a text, or a text with children. */
export function isContainer(node: BinderNode | null | undefined): boolean {
  if (!node) return false;
  return node.type !== 'text' || node.children.length > 0;
}

/** List the nodes from the top level down to the node itself, stopping upwards at an id with no node. */
export function nodePath(meta: ProjectMeta, id: string): BinderNode[] {
  return pathUp(meta, id, (child) => parentOf(meta, child));
}

/** Give `nodePath` for any number of nodes at the cost of one pass over the outline. */
export function nodePaths(meta: ProjectMeta): (id: string) => BinderNode[] {
  // Each id's parent as parentOf finds it: the top level first, then the first node listing it.
  const parents = listedParents(meta);
  for (const id of meta.top) parents.set(id, rootParent);
  return (id) => pathUp(meta, id, (child) => parents.get(child) ?? null);
}

/** Name where a node sits: its ancestors' titles from the top level down, joined with " › ". */
export function ancestorTitles(path: BinderNode[]): string {
  return path
    .slice(0, -1)
    .map((ancestor) => ancestor.title)
    .join(' › ');
}

function pathUp(meta: ProjectMeta, id: string, parent: (child: string) => string | null): BinderNode[] {
  const path: BinderNode[] = [];
  let current: string | null = id;
  while (current !== null) {
    const node: BinderNode | undefined = meta.nodes[current];
    // A damaged outline could hold a loop; stop rather than climb forever.
    if (!node || path.includes(node)) break;
    path.unshift(node);
    current = parent(current);
  }
  return path;
}

/** Tell whether the Trash root is an ancestor of the node. */
export function isInTrash(meta: ProjectMeta, id: string): boolean {
  // Down through the Trash alone, not up through every node's children: a view that asks this
  // then follows the Trash's lists, not every list of a long project.
  let found = false;
  walk(meta, meta.trashId, (node) => {
    if (node.id === id) found = true;
  });
  return found;
}

/** Tell whether the node is the Manuscript root or lies inside it. */
export function isInManuscript(meta: ProjectMeta, id: string): boolean {
  return nodePath(meta, id).some((node) => node.id === meta.draftId);
}

// Visit every descendant depth-first, a node before its children, skipping ids with no node.
function walk(meta: ProjectMeta, id: string, visit: (node: BinderNode, depth: number) => void): void {
  const seen = new Set<string>([id]);
  const down = (parent: BinderNode, depth: number) => {
    for (const childId of parent.children) {
      const child = meta.nodes[childId];
      // A damaged outline could list a node twice or hold a loop; visit each node once.
      if (!child || seen.has(childId)) continue;
      seen.add(childId);
      visit(child, depth);
      down(child, depth + 1);
    }
  };
  const node = meta.nodes[id];
  if (node) down(node, 0);
}

/** List the id and depth of every descendant, in the order of `descendants`, without copying the nodes. */
export function descendantIds(meta: ProjectMeta, id: string): { id: string; depth: number }[] {
  const result: { id: string; depth: number }[] = [];
  walk(meta, id, (node, depth) => result.push({ id: node.id, depth }));
  return result;
}

/** List every descendant of the node, depth-first in children order, as copies with their depth. */
export function descendants(meta: ProjectMeta, id: string): NodeAtDepth[] {
  const result: NodeAtDepth[] = [];
  walk(meta, id, (node, depth) => {
    result.push({ ...node, keywords: [...node.keywords], children: [...node.children], depth });
  });
  return result;
}

/** Sum the words of every included item inside the Manuscript, whatever its ancestors' include. */
export function manuscriptWords(meta: ProjectMeta): number {
  return includedWords(meta, meta.draftId);
}

/** Sum the words of every included descendant of the node, whatever its ancestors' include. */
export function includedWords(meta: ProjectMeta, id: string): number {
  let total = 0;
  walk(meta, id, (node) => {
    if (node.include) total += node.words;
  });
  return total;
}

/** Sum the words of the node and all its descendants, included or not. */
export function subtreeWords(meta: ProjectMeta, id: string): number {
  let total = meta.nodes[id]?.words ?? 0;
  walk(meta, id, (node) => {
    total += node.words;
  });
  return total;
}

/** Start a new day session when the stored one is missing, of another UTC day or has no numeric start. */
export function ensureDaySession(meta: ProjectMeta): void {
  const today = todayKey();
  const session = meta.session;
  if (!session || session.date !== today || !Number.isFinite(session.start)) {
    meta.session = { date: today, start: manuscriptWords(meta) };
  }
}

/** Give the words written today: the manuscript total (worked out when not given) above the day's start, never below 0. */
export function wordsToday(meta: ProjectMeta, total = manuscriptWords(meta)): number {
  return Math.max(0, total - (meta.session?.start ?? 0));
}
