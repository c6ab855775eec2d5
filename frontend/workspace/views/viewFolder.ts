// Which folder the Cards and Outline views show for the selection. Both remember the folder they
// showed last, so that picking one of its items (a sub-folder, say) selects it without re-rooting.
import { isContainer, parentOf, rootParent } from '../../core/tree';
import type { ProjectMeta } from '../../core/types';

/** Tell whether the item still belongs to the folder being shown. */
export type FolderHolds = (meta: ProjectMeta, folderId: string, id: string) => boolean;

export class FolderChoice {
  private remembered: string | null = null;
  private picked: string | null = null;

  constructor(private readonly holds: FolderHolds) {}

  /** Remember the item the user picked in the view, before it gets selected. */
  pick(id: string): void {
    this.picked = id;
  }

  /** Give the folder to show for the selected node, and remember it for the next selection. */
  folderFor(meta: ProjectMeta, selected: string | null): string | null {
    this.remembered = this.choose(meta, selected);
    return this.remembered;
  }

  private choose(meta: ProjectMeta, selected: string | null): string | null {
    const node = selected === null ? undefined : meta.nodes[selected];
    if (!node) return null;
    const kept = this.remembered;
    if (kept !== null && node.id === this.picked && meta.nodes[kept] && this.holds(meta, kept, node.id))
      return kept;
    if (isContainer(node)) return node.id;
    const parent = parentOf(meta, node.id);
    return parent === null || parent === rootParent ? null : parent;
  }
}
