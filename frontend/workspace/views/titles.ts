// Committing a title typed into one of the views' title fields.
import { updateNode } from '../../core/nodeops';

/** Store the field's title, trimmed, or "Untitled" when nothing is left, and show what was stored. */
export function commitTitle(id: string, field: HTMLInputElement): void {
  const title = field.value.trim() || 'Untitled';
  updateNode(id, { title });
  // The stored title may not change ("Untitled" again), so the field is set by hand.
  field.value = title;
}
