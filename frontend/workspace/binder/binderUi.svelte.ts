// The Binder's own interface state: expand state, dragging, drop hints, the open action menu, narrow mode.
import { createContext, getContext, setContext } from 'svelte';
import { childrenOf, parentOf, rootParent } from '../../core/tree';
import { afterNextPaint } from '../paint';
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

// As the pane builds its tree, the rows past its first screen wait until that screen is painted, so
// that a long project shows at once; then they all follow in one go.
const firstScreenRows = 60;
const firstScreenKey = Symbol('first screen');

interface FirstScreen {
  made: number;
  waiting: { rows: boolean };
}

/** Hold the rows of the tree this component builds past its first screen until that screen is painted. */
export function holdRowsPastFirstScreen(): void {
  const waiting = $state({ rows: true });
  setContext<FirstScreen>(firstScreenKey, { made: 0, waiting });
  afterNextPaint(() => (waiting.rows = false));
}

/** Count a row being made, and give what tells whether it shows now. */
export function rowShows(): () => boolean {
  const screen = getContext<FirstScreen | undefined>(firstScreenKey);
  if (!screen || !screen.waiting.rows || screen.made++ < firstScreenRows) return () => true;
  return () => !screen.waiting.rows;
}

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
