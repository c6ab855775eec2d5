// Editing the project's labels from the Inspector's Project tab.
import { store } from '../../core/store.svelte';
import { setLabels } from '../../core/settings';
import type { Label } from '../../core/types';

/** The colours that new labels take in turn. */
export const labelColors = ['#4f7cac', '#5d9a83', '#c49a3a', '#a26a8f', '#7a8fb0', '#b8613f', '#6b8e3a'];

function labels(): Label[] {
  return store.meta?.labels ?? [];
}

/** Append a "New label" in the next colour of the cycle. */
export function addLabel(): void {
  const list = labels();
  const color = labelColors[list.length % labelColors.length];
  setLabels([...list, { id: 'l' + Date.now().toString(36), name: 'New label', color }]);
}

/** Merge new fields into the label at a position of the list. */
export function updateLabel(index: number, fields: Partial<Omit<Label, 'id'>>): void {
  setLabels(labels().map((label, at) => (at === index ? { ...label, ...fields } : label)));
}

/** Remove the label at a position, first clearing it from every node that carries it. */
export function removeLabel(index: number): void {
  const meta = store.meta;
  const label = labels()[index];
  if (!meta || !label) return;
  // Not an edit of the nodes themselves, so their modified times stay as they are.
  for (const node of Object.values(meta.nodes)) {
    if (node.label === label.id) node.label = null;
  }
  setLabels(labels().filter((_, at) => at !== index));
}
