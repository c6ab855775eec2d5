// A generated book the size of a long real one: 1,189 texts, about 830,000 words.
import { countWords, newNode } from '../frontend/core/model';
import { newProjectSkeleton } from '../frontend/core/templates';
import type { StoredProject } from './desktop-folder';
import { paragraph } from './novel';

/** Make the book: a 200-scene stack of short scenes, then 989 scenes of 800 words in 150 chapters. */
export function fullBook(): StoredProject {
  const { meta, add, draft, contents } = newProjectSkeleton('The Long Book', 'Ana Reyes');
  const text = (title: string, parent: Parameters<typeof add>[1], paragraphs: number, seed: number) => {
    const node = add(newNode('text', title), parent);
    contents[node.id] = Array.from({ length: paragraphs }, (_, k) => paragraph(seed + k)).join('');
    node.words = countWords(contents[node.id]);
  };
  const stack = add(newNode('folder', 'Stack'), draft);
  for (let s = 0; s < 200; s++) text(`Stack scene ${s + 1}`, stack, 2, s);
  let scenes = 0;
  for (let c = 0; c < 150; c++) {
    const chapter = add(newNode('folder', `Chapter ${c + 1}`), draft);
    const count = Math.round(((c + 1) * 989) / 150) - Math.round((c * 989) / 150);
    for (let s = 0; s < count; s++, scenes++) text(`Scene ${c + 1}.${s + 1}`, chapter, 8, scenes * 8);
  }
  const first = meta.nodes[meta.nodes[stack.id].children[0]!]!.id;
  return { meta, contents, snaps: {}, selected: first };
}
