// Every change to the project outline: selecting, editing, creating, moving, trashing,
// restoring, emptying the Trash and duplicating. Each changes the store at once and leaves
// writing to the debounced saves.
import { countWords, newNode } from './model';
import { plainCopy } from './storage/backend';
import {
  afterTextsRead,
  getActiveBackend,
  markSaveFailed,
  saveContentSoon,
  saveMetaNow,
  saveMetaSoon,
  store,
} from './store.svelte';
import {
  childrenOf,
  descendants,
  isInManuscript,
  isInTrash,
  isRoot,
  nodePath,
  parentOf,
  rememberParent,
  rootParent,
} from './tree';
import type { BinderNode, ProjectMeta } from './types';

/** Which way `nudgeNode` moves an item. */
export type NudgeDirection = 'up' | 'down' | 'in' | 'out';

// The operations run only once a project is installed.
function project(): ProjectMeta {
  if (!store.meta) throw new Error('No project is open.');
  return store.meta;
}

/** Select the node, end any title editing, and remember the selection with the outline. */
export function selectNode(id: string): void {
  if (!project().nodes[id]) return;
  store.selected = id;
  store.renaming = null;
  saveMetaSoon();
}

/** Change fields of the node and stamp it as modified. */
export function updateNode(id: string, fields: Partial<BinderNode>): void {
  const node = project().nodes[id];
  if (!node) return;
  Object.assign(node, fields);
  node.modified = Date.now();
  saveMetaSoon();
}

/**
 * Set the document's text, recount its words (or take the count of that text, when the caller
 * already has it), and schedule its save with the outline.
 */
export function setContent(id: string, html: string, words?: number): void {
  if (store.contents[id] === html) return;
  store.contents[id] = html;
  const node = project().nodes[id];
  if (node) {
    node.words = words ?? countWords(html);
    node.modified = Date.now();
  }
  saveContentSoon(id);
  saveMetaSoon();
}

/** Create a text or folder beside or inside the selection, select it, and return its id. */
export function createNode(
  type: 'text' | 'folder',
  options: { title?: string; rename?: boolean } = {},
): string {
  const meta = project();
  const selected = store.selected ? meta.nodes[store.selected] : undefined;
  let parent: string;
  let index: number;
  if (!selected || selected.id === meta.trashId || isInTrash(meta, selected.id)) {
    parent = meta.draftId;
    index = childrenOf(meta, parent).length;
  } else if (selected.type !== 'text') {
    parent = selected.id;
    index = selected.children.length;
  } else {
    parent = parentOf(meta, selected.id) ?? rootParent;
    index = childrenOf(meta, parent).indexOf(selected.id) + 1;
  }
  const inBook = isInManuscript(meta, parent);
  const title = options.title || (type === 'folder' ? 'New Folder' : 'Untitled');
  const node = newNode(type, title, { include: inBook, label: type === 'text' && inBook ? 'l3' : null });
  meta.nodes[node.id] = node;
  childrenOf(meta, parent).splice(index, 0, node.id);
  rememberParent(meta, node.id, parent);
  store.contents[node.id] = '';
  store.selected = node.id;
  if (options.rename ?? true) store.renaming = node.id;
  // The new text's empty file goes first, well before the outline that names it: a start never
  // takes a document that was never typed into for a lost one.
  if (type === 'text') saveContentSoon(node.id, 0);
  saveMetaSoon();
  return node.id;
}

/** Tell whether the node may move under the target: never a root, never into itself or its own subtree. */
export function canMove(id: string, target: string): boolean {
  const meta = project();
  // The path stops at a loop in a damaged outline, where walking up parents would not.
  return !isRoot(meta, id) && !nodePath(meta, target).some((node) => node.id === id);
}

/** Move the node to a position among the target's children (as they were before the move). */
export function moveNode(id: string, target: string, index: number): boolean {
  const meta = project();
  if (!meta.nodes[id] || !canMove(id, target)) return false;
  const from = parentOf(meta, id);
  if (from !== null) {
    const siblings = childrenOf(meta, from);
    const position = siblings.indexOf(id);
    siblings.splice(position, 1);
    if (from === target && position < index) index--;
  }
  const children = childrenOf(meta, target);
  children.splice(Math.max(0, Math.min(index, children.length)), 0, id);
  rememberParent(meta, id, target);
  meta.nodes[id].modified = Date.now();
  saveMetaSoon();
  return true;
}

/** Move the node one step up, down, into its previous sibling, or out of its parent. */
export function nudgeNode(id: string, direction: NudgeDirection): void {
  const meta = project();
  const parent = parentOf(meta, id);
  if (parent === null) return;
  const siblings = childrenOf(meta, parent);
  const i = siblings.indexOf(id);
  if (direction === 'up' && i > 0) {
    moveNode(id, parent, i - 1);
  } else if (direction === 'down' && i < siblings.length - 1) {
    moveNode(id, parent, i + 2);
  } else if (direction === 'in' && i > 0) {
    const previous = siblings[i - 1];
    moveNode(id, previous, childrenOf(meta, previous).length);
  } else if (direction === 'out' && parent !== rootParent && !isRoot(meta, parent)) {
    const grandparent = parentOf(meta, parent);
    if (grandparent === null) return;
    moveNode(id, grandparent, childrenOf(meta, grandparent).indexOf(parent) + 1);
  }
}

/** Move the item to the top of the Trash, remembering where it came from, and select a neighbour. */
export function moveToTrash(id: string): void {
  const meta = project();
  if (isRoot(meta, id)) return;
  const parent = parentOf(meta, id) ?? rootParent;
  const siblings = childrenOf(meta, parent);
  const i = siblings.indexOf(id);
  const next = siblings[i + 1] ?? siblings[i - 1] ?? parent;
  if (isInTrash(meta, id)) return;
  meta.nodes[id].trashedFrom = parent === rootParent ? null : parent;
  moveNode(id, meta.trashId, 0);
  store.selected = next === rootParent ? meta.draftId : next;
  store.toast = 'Moved to Trash';
}

/** Put a trashed item back where it came from, or at the end of the Manuscript. */
export function restoreFromTrash(id: string): void {
  const meta = project();
  const node = meta.nodes[id];
  if (!node) return;
  const from = node.trashedFrom;
  const target = from && meta.nodes[from] && !isInTrash(meta, from) ? from : meta.draftId;
  delete node.trashedFrom;
  moveNode(id, target, childrenOf(meta, target).length);
  store.toast = 'Restored';
}

/** Delete everything in the Trash for good, from the project and from storage. */
export function emptyTrash(): void {
  const meta = project();
  const doomed = descendants(meta, meta.trashId);
  for (const { id } of doomed) {
    delete meta.nodes[id];
    delete store.contents[id];
    delete store.snaps[id];
  }
  meta.nodes[meta.trashId].children = [];
  if (!store.selected || !meta.nodes[store.selected]) store.selected = meta.draftId;
  // The outline first, then the files: a stop in between leaves stray files, never an outline
  // that names a document whose file is gone.
  if (doomed.length > 0 && store.hasProject) void removeFilesAfterOutline(doomed.map(({ id }) => id));
  else saveMetaSoon();
  const count = doomed.length;
  store.toast =
    count === 0 ? 'Trash is already empty' : `Deleted ${count} ${count === 1 ? 'item' : 'items'} for good`;
}

async function removeFilesAfterOutline(ids: string[]): Promise<void> {
  if (!(await saveMetaNow())) return;
  const backend = getActiveBackend();
  for (const id of ids) backend?.deleteContent(id).catch(markSaveFailed);
}

// Copy a node and its subtree with fresh ids; each text is scheduled before its children's.
// Each source is copied once, so a loop in a damaged outline cannot copy without end.
function copySubtree(meta: ProjectMeta, id: string, copied: Set<string>): string {
  copied.add(id);
  const source = meta.nodes[id];
  const { id: _sourceId, children: _sourceChildren, ...fields } = plainCopy(source);
  const copy = newNode(source.type, source.title, fields);
  meta.nodes[copy.id] = copy;
  store.contents[copy.id] = store.contents[id] ?? '';
  if (store.hasProject) saveContentSoon(copy.id);
  const children: string[] = [];
  for (const child of source.children) {
    if (meta.nodes[child] && !copied.has(child)) children.push(copySubtree(meta, child, copied));
  }
  meta.nodes[copy.id].children = children;
  return copy.id;
}

/** Duplicate the item with its whole subtree just after it, and select the copy. */
export function duplicateNode(id: string): void {
  const meta = project();
  if (isRoot(meta, id) || !meta.nodes[id]) return;
  // A copy of a text not read yet would be empty: copied once the texts are in.
  if (!store.textsRead) return afterTextsRead(() => duplicateNode(id));
  const copyId = copySubtree(meta, id, new Set());
  meta.nodes[copyId].title += ' copy';
  const parent = parentOf(meta, id) ?? rootParent;
  const siblings = childrenOf(meta, parent);
  siblings.splice(siblings.indexOf(id) + 1, 0, copyId);
  rememberParent(meta, copyId, parent);
  store.selected = copyId;
  saveMetaSoon();
}
