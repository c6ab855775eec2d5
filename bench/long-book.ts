// A long book for the views' figures: an Outline of 1,000 items, about 300,000 words to compile,
// and a board of 300 cards outside the Manuscript.
import { countWords, newNode } from '../frontend/core/model';
import { newProjectSkeleton } from '../frontend/core/templates';
import type { Contents } from '../frontend/core/types';
import type { StoredProject } from './desktop-folder';
import { paragraph } from './novel';

/** Make the book: 40 chapters of 24 scenes (1,000 Outline rows, 300,000 words), and a board of 300 cards in Research. */
export function longBook(): StoredProject {
  const { meta, add, draft, contents } = newProjectSkeleton('The Long Book', 'Ana Reyes');
  const text = (title: string, parent: Parameters<typeof add>[1], html: string, into: Contents) => {
    const node = add(newNode('text', title), parent);
    into[node.id] = html;
    node.words = countWords(html);
    return node;
  };
  let first = '';
  for (let c = 1; c <= 40; c++) {
    const chapter = add(newNode('folder', `Chapter ${c}`), draft);
    for (let s = 1; s <= 24; s++) {
      // 300 words a scene, 400 in each chapter's first three.
      const html = [0, 1, 2, 3]
        .slice(0, s <= 3 ? 4 : 3)
        .map((k) => paragraph(c * 100 + s * 3 + k))
        .join('');
      const node = text(`Scene ${c}.${s}`, chapter, html, contents);
      first ||= node.id;
    }
  }
  const research = meta.nodes[meta.researchId];
  const board = add(newNode('folder', 'Board'), research);
  for (let n = 1; n <= 300; n++) text(`Card ${n}`, board, paragraph(n), contents);
  add(newNode('folder', 'Small'), research);
  return { meta, contents, snaps: {}, selected: first };
}
