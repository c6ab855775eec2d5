// Generated full-length novels, compiled inside the web engine by compile.bench.ts.
import { compileManuscript } from '../frontend/core/compile';
import { countWords, newNode } from '../frontend/core/model';
import { newProjectSkeleton } from '../frontend/core/templates';
import { manuscriptWords } from '../frontend/core/tree';
import type { CompileFormatId, Contents, ProjectMeta } from '../frontend/core/types';
import type { StoredProject } from './desktop-folder';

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

interface Novel {
  meta: ProjectMeta;
  contents: Contents;
  stored: Contents;
  words: number;
}

/** A novel of `chapters` chapters of `scenes` scenes, each scene `paragraphs` paragraphs of 100 words. */
function novel(chapters: number, scenes: number, paragraphs: number): Novel {
  const { meta, add, draft, contents } = newProjectSkeleton('The Long Book', 'Ana Reyes');
  for (let c = 0; c < chapters; c++) {
    const chapter = add(newNode('folder', `Chapter ${c + 1}`), draft);
    for (let s = 0; s < scenes; s++) {
      const scene = add(newNode('text', `Scene ${s + 1}`), chapter);
      contents[scene.id] = Array.from({ length: paragraphs }, (_, k) =>
        paragraph(c * 50 + s * paragraphs + k),
      ).join('');
      scene.words = countWords(contents[scene.id]);
    }
  }
  return { meta, contents, stored: { ...contents }, words: manuscriptWords(meta) };
}

/** The 300-scene, 150,000-word novel as a stored project: 30 chapters of 10 scenes, its first scene selected. */
export function novelProject(): StoredProject {
  const { meta, contents } = novel(30, 10, 5);
  return {
    meta,
    contents,
    snaps: {},
    selected: meta.nodes[meta.nodes[meta.draftId].children[0]].children[0],
  };
}

const novels: Record<string, Novel> = {
  '150,000 words in 300 scenes': novel(30, 10, 5),
  '300,000 words in 1,000 scenes': novel(40, 25, 3),
};

/** The novels' names and word totals. */
export const sizes = Object.fromEntries(Object.entries(novels).map(([name, { words }]) => [name, words]));

let edits = 0;

/** Compile a novel into one format, after an edit of every scene when `edited`; gives the file's length. */
export function compileNovel(name: string, format: CompileFormatId, edited: boolean): number {
  const { meta, contents, stored, words } = novels[name];
  if (edited) {
    edits++;
    for (const id in stored) contents[id] = `${stored[id]}<p>Edit ${edits}.</p>`;
  }
  meta.compile.format = format;
  return compileManuscript(meta, contents, words).text.length;
}
