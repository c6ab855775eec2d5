// The large generated project the whole-program figures are taken on: 1,000 documents, about
// 300,000 words, 200 snapshots.
import { countWords, newNode } from '../frontend/core/model';
import { newProjectSkeleton } from '../frontend/core/templates';
import type { Contents, ProjectMeta, SnapshotMap } from '../frontend/core/types';
import { paragraph } from './novel';

/** The large project: a 20,000-word document (selected), a 200-scene chapter, and 799 scenes in eight more. */
export function largeProject(): {
  meta: ProjectMeta;
  contents: Contents;
  snaps: SnapshotMap;
  ids: Record<string, string>;
  selected: string;
} {
  const { meta, add, draft, contents } = newProjectSkeleton('The Large Book', 'Ana Reyes');
  const text = (title: string, parent: Parameters<typeof add>[1], paragraphs: number, seed: number) => {
    const node = add(newNode('text', title), parent);
    contents[node.id] = Array.from({ length: paragraphs }, (_, k) => paragraph(seed + k)).join('');
    node.words = countWords(contents[node.id]);
    return node;
  };
  const long = text('Long', draft, 200, 0);
  const stack = add(newNode('folder', 'Stack'), draft);
  for (let s = 0; s < 200; s++) text(`Stack scene ${s + 1}`, stack, 2, s);
  const snaps: SnapshotMap = {};
  for (let c = 0; c < 8; c++) {
    const chapter = add(newNode('folder', `Chapter ${c + 1}`), draft);
    for (let s = 0; s < (c < 7 ? 100 : 99); s++) {
      const scene = text(`Scene ${c + 1}.${s + 1}`, chapter, 3, c * 300 + s);
      if (c < 1)
        snaps[scene.id] = [1, 2].map((k) => ({
          at: 1_700_000_000_000 + k,
          title: `Draft ${k}`,
          html: contents[scene.id],
        }));
    }
  }
  return { meta, contents, snaps, ids: { Long: long.id, Stack: stack.id }, selected: long.id };
}
