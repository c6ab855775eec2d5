// A generated full-length novel, compiled inside the web engine by compile.bench.ts.
import { compileManuscript } from '../frontend/core/compile';
import { countWords, newNode } from '../frontend/core/model';
import { newProjectSkeleton } from '../frontend/core/templates';
import { manuscriptWords } from '../frontend/core/tree';
import type { CompileFormatId } from '../frontend/core/types';

const lexicon = [
  'salt',
  'road',
  'tide',
  'Mara',
  'said',
  'the',
  'cart',
  'wind',
  'grey',
  'water',
  'stone',
  'night',
];

/** Make 100 words of typical editor HTML: 96 words, a quoted "she said" and an ampersand. */
export function paragraph(seed: number): string {
  const words: string[] = [];
  for (let i = 0; i < 96; i++) words.push(lexicon[(seed * 7 + i * 5) % lexicon.length]);
  return `<p>“${words.join(' ')},” she said &amp; <em>left</em>.</p>`;
}

const { meta, add, draft, contents } = newProjectSkeleton('The Long Book', 'Ana Reyes');
for (let c = 0; c < 30; c++) {
  const chapter = add(newNode('folder', `Chapter ${c + 1}`), draft);
  for (let s = 0; s < 10; s++) {
    const scene = add(newNode('text', `Scene ${s + 1}`), chapter);
    contents[scene.id] = Array.from({ length: 5 }, (_, k) => paragraph(c * 50 + s * 5 + k)).join('');
    scene.words = countWords(contents[scene.id]);
  }
}

/** The novel's word total. */
export const words = manuscriptWords(meta);

const stored = { ...contents };
let edits = 0;

/** Compile the novel into one format, after an edit of every scene when `edited`; gives the file's length. */
export function compileNovel(format: CompileFormatId, edited: boolean): number {
  if (edited) {
    edits++;
    for (const id in stored) contents[id] = `${stored[id]}<p>Edit ${edits}.</p>`;
  }
  meta.compile.format = format;
  return compileManuscript(meta, contents, words).text.length;
}
