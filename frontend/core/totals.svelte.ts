// The Manuscript's word total as the workspace shows it, kept for each item directly under the
// Manuscript until a count, an include flag or a list inside that item changes: a change in one
// chapter of a long book sums that chapter again, not the whole book.
import { includedWords } from './tree';
import type { BinderNode, ProjectMeta } from './types';

function partWords(meta: ProjectMeta, part: BinderNode): number {
  return (part.include ? part.words : 0) + includedWords(meta, part.id);
}

class PartTotal {
  readonly words: number;

  constructor(meta: ProjectMeta, part: BinderNode) {
    this.words = $derived(partWords(meta, part));
  }
}

const parts = new WeakMap<BinderNode, PartTotal>();

/**
 * Sum the words of every included item inside the store's Manuscript, as `manuscriptWords` does.
 * Its nodes must be reactive state, whose changes tell when a kept part of the total is out of date.
 */
export function trackedManuscriptWords(meta: ProjectMeta): number {
  let total = 0;
  for (const id of meta.nodes[meta.draftId]?.children ?? []) {
    const part = meta.nodes[id];
    if (!part) continue;
    const kept = parts.get(part);
    if (kept) total += kept.words;
    else {
      // A reaction does not follow what is made while it runs: the one that makes a part's total
      // reads that part itself, this once.
      parts.set(part, new PartTotal(meta, part));
      total += partWords(meta, part);
    }
  }
  return total;
}
