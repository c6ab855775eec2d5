// The Binder's own interface state: expand state, dragging, drop hints, the open action menu, narrow mode.
import { createContext } from 'svelte';
import { childrenOf, parentOf, rootParent } from '../../core/tree';
import type { ProjectMeta } from '../../core/types';

export type DropPosition = 'before' | 'after' | 'inside';

export interface DropHint {
  id: string;
  pos: DropPosition;
}

export interface DropTarget {
  /** A node id, or "ROOT" for the project's top level. */
  parent: string;
  /** The place among the parent's children, as `moveNode` takes it. */
  index: number;
}

export interface BinderUiState {
  expanded: Record<string, boolean>;
  drag: string | null;
  dropHint: DropHint | null;
  menu: string | null;
  narrow: boolean;
}

/** The share of a row's height at its top and bottom edge that means "before" and "after". */
export const dropEdgeFraction = 0.28;

/** The Binder state of the page; never saved, so every reload starts afresh. */
export const binderUi: BinderUiState = $state({
  expanded: {},
  drag: null,
  dropHint: null,
  menu: null,
  narrow: false,
});

/** Tell the rows whether the pane shows the tree, not results: a row's rename field shows only then. */
export const [treeShown, setTreeShown] = createContext<() => boolean>();

/** Which row is the selected one and which is being renamed, each asked of one row. */
export interface RowFlags {
  selected: (id: string) => boolean;
  renaming: (id: string) => boolean;
}

/** Hand the rows their flags for the store's selection and renaming. */
export const [rowFlags, setRowFlags] = createContext<RowFlags>();

/**
 * Follow a field that names at most one row as one flag per row: a row reads its own flag, so that a
 * change of the field updates the two rows it concerns rather than every row of a long tree.
 */
export function followedRow(named: () => string | null): (id: string) => boolean {
  const flags: Record<string, true> = $state({});
  $effect.pre(() => {
    const id = named();
    if (id === null) return;
    flags[id] = true;
    return () => delete flags[id];
  });
  return (id) => flags[id] === true;
}

/** One row as the tree shows it, with its place among its siblings. */
export interface BinderRow {
  id: string;
  depth: number;
  setsize: number;
  posinset: number;
}

/** List the rows the tree shows, top to bottom: each row, then its children's rows while it is expanded. */
export function visibleRows(meta: ProjectMeta): BinderRow[] {
  const rows: BinderRow[] = [];
  const add = (ids: string[], depth: number) => {
    const shown = ids.filter((id) => meta.nodes[id]);
    shown.forEach((id, index) => {
      rows.push({ id, depth, setsize: shown.length, posinset: index + 1 });
      const children = meta.nodes[id].children;
      if (children.length > 0 && isExpanded(id, depth)) add(children, depth + 1);
    });
  };
  add(meta.top, 0);
  return rows;
}

/** Moving between the tree's rows, built or not. */
export interface RowMoves {
  /** Give the row so many rows below (or, negative, above) this one, if there is one. */
  step: (id: string, by: number) => string | undefined;
  /** Select the row's node and give its row the focus, building it first when it is off the screen. */
  moveTo: (id: string | undefined) => void;
}

/** Hand the rows the tree's moves. */
export const [rowMoves, setRowMoves] = createContext<RowMoves>();

/** Tell whether a row shows its children: its explicit state, else open for the two upper levels. */
export function isExpanded(id: string, depth: number): boolean {
  return binderUi.expanded[id] ?? depth < 2;
}

/** Flip a row between expanded and collapsed. */
export function toggleExpanded(id: string, depth: number): void {
  binderUi.expanded[id] = !isExpanded(id, depth);
}

/** Set a row's expand state. */
export function setExpanded(id: string, open: boolean): void {
  binderUi.expanded[id] = open;
}

/** Open the row's action menu, or close it when it is the open one. */
export function toggleMenu(id: string): void {
  binderUi.menu = binderUi.menu === id ? null : id;
}

/** Work out where a drop would land from the pointer's height within the row: f = offset / height. */
export function dropPositionAt(fraction: number, onRoot: boolean): DropPosition {
  if (onRoot) return 'inside';
  if (fraction < dropEdgeFraction) return 'before';
  if (fraction > 1 - dropEdgeFraction) return 'after';
  return 'inside';
}

/** Give the parent and index a drop at this position on this row means. */
export function dropTarget(meta: ProjectMeta, id: string, pos: DropPosition): DropTarget {
  if (pos === 'inside') return { parent: id, index: childrenOf(meta, id).length };
  const parent = parentOf(meta, id) ?? rootParent;
  const place = childrenOf(meta, parent).indexOf(id);
  return { parent, index: pos === 'before' ? place : place + 1 };
}
