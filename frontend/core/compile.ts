// Turns the Manuscript into one file for readers outside the program. Its result depends only on
// the meta and the texts it is given; what each scene's text gave is kept from one compile to the
// next (keptScenes), since the Compile dialog may call it on every change.
import { escapeHtml, htmlToMarkdown, htmlToText } from './convert';
import { sanitizeDocument } from './sanitize';
import type { CompileFormatId, Contents, ProjectMeta } from './types';

export interface CompileFormat {
  id: CompileFormatId;
  name: string;
  ext: string;
  blurb: string;
}

export interface ManuscriptEntry {
  kind: 'chapter' | 'scene';
  id: string;
  title: string;
  /** Scenes only: the stored document text. */
  html?: string;
  depth: number;
}

export interface CompileResult {
  text: string;
  html: string;
  css?: string;
  ext: string;
  mime: string;
}

export const compileFormats: readonly CompileFormat[] = [
  {
    id: 'manuscript',
    name: 'Standard manuscript',
    ext: 'html',
    blurb: 'Double-spaced, title page, # between scenes. What agents and editors expect.',
  },
  {
    id: 'reader',
    name: 'Reading copy',
    ext: 'html',
    blurb: 'Book-like typography for beta readers or reading on a tablet.',
  },
  {
    id: 'markdown',
    name: 'Markdown',
    ext: 'md',
    blurb: 'Plain text with light formatting. Opens anywhere, converts to anything.',
  },
  { id: 'plain', name: 'Plain text', ext: 'txt', blurb: 'No formatting at all.' },
];

export const manuscriptCss = [
  '.cp-ms{font-family:"Courier Prime","Courier New",Courier,monospace;font-size:12pt;line-height:2;max-width:6.5in;margin:0 auto;color:#111;background:#fff;padding:1in 0}',
  '.cp-ms p{margin:0;text-indent:.5in}.cp-ms .cp-sep{text-align:center;text-indent:0;margin:1em 0}',
  '.cp-ms .cp-title{position:relative;min-height:8in;margin-bottom:2in}.cp-ms .cp-tl{position:absolute;left:0;top:0}.cp-ms .cp-tr{position:absolute;right:0;top:0}',
  '.cp-ms .cp-tc{position:absolute;top:40%;width:100%;text-align:center}.cp-ms .cp-tc h1{font-size:12pt;font-weight:normal;text-transform:uppercase;margin:0}.cp-ms .cp-tc p{text-indent:0}',
  '.cp-ms .cp-ch{font-size:12pt;font-weight:normal;text-align:center;text-transform:uppercase;margin:3in 0 1em;page-break-before:always}',
  '.cp-ms h1,.cp-ms h2,.cp-ms h3{font-size:12pt}.cp-ms blockquote{margin:0 .5in}',
].join('\n');

export const readingCopyCss = [
  '.cp-rd{font-family:"Newsreader",Georgia,serif;font-size:19px;line-height:1.6;max-width:34em;margin:0 auto;padding:3em 1.25em;color:#1d1f24;background:#fdfdfb}',
  '.cp-rd p{margin:0;text-indent:1.4em}.cp-rd h2+.cp-scene p:first-child,.cp-rd .cp-sep+.cp-scene p:first-child{text-indent:0}',
  '.cp-rd .cp-title{text-align:center;margin:4em 0 6em}.cp-rd .cp-title h1{font-weight:500;font-size:2.4em;letter-spacing:-.01em;margin:0 0 .3em}.cp-rd .cp-title p{text-indent:0;font-style:italic}',
  '.cp-rd .cp-ch{text-align:center;font-weight:500;font-size:1.3em;margin:4em 0 2em}.cp-rd .cp-sep{text-align:center;text-indent:0;margin:1.5em 0;letter-spacing:.5em}',
  '.cp-rd blockquote{margin:1em 2em;font-style:italic}',
].join('\n');

/** List the included items of the Manuscript depth first, each parent before its children. */
export function flattenManuscript(meta: ProjectMeta, contents: Contents): ManuscriptEntry[] {
  const entries: ManuscriptEntry[] = [];
  // An outline from a damaged backup could hold a loop; each node is compiled once at most.
  const seen = new Set<string>([meta.draftId]);
  const visit = (id: string, depth: number) => {
    for (const childId of meta.nodes[id]?.children ?? []) {
      const node = meta.nodes[childId];
      if (!node || node.include !== true || seen.has(childId)) continue;
      seen.add(childId);
      if (node.type === 'folder') {
        entries.push({ kind: 'chapter', id: node.id, title: node.title, depth });
      } else {
        entries.push({ kind: 'scene', id: node.id, title: node.title, html: contents[node.id] ?? '', depth });
      }
      visit(childId, depth + 1);
    }
  };
  visit(meta.draftId, 0);
  return entries;
}

/** Round a word count for a manuscript's title page, written with the user's digit grouping. */
export function approxWordCount(words: number): string {
  const rounded =
    words < 1000 ? Math.max(100, Math.round(words / 100) * 100) : Math.round(words / 1000) * 1000;
  return rounded.toLocaleString();
}

/** Compile the Manuscript into the format its compile settings name. */
export function compileManuscript(meta: ProjectMeta, contents: Contents, words: number): CompileResult {
  const format = meta.compile.format;
  const entries = flattenManuscript(meta, contents);
  if (format === 'markdown' || format === 'plain') return compileText(meta, entries, format === 'markdown');
  return compileHtml(meta, entries, words, format === 'manuscript');
}

function compileText(meta: ProjectMeta, entries: ManuscriptEntry[], markdown: boolean): CompileResult {
  const { titlePage, chapterTitles } = meta.compile;
  const title = meta.title || 'Untitled';
  const author = meta.author || '';
  const sep = meta.compile.sceneSep || '#';
  const parts: string[] = [];
  if (titlePage) {
    const page = markdown
      ? `# ${title}\n\n${author ? `*by ${author}*` : ''}`
      : `${title.toUpperCase()}\n${author ? `by ${author}` : ''}`;
    parts.push(page.trim());
  }
  const scenes = new Map<string, SceneForms>();
  let sceneWritten = false;
  for (const entry of entries) {
    if (entry.kind === 'chapter') {
      if (chapterTitles) {
        parts.push(
          markdown ? `${'#'.repeat(Math.min(entry.depth + 2, 4))} ${entry.title}` : entry.title.toUpperCase(),
        );
      }
      sceneWritten = false;
      continue;
    }
    // A script's source in a text from a backup is no part of the book, in text formats either.
    const scene = sceneForms(entry.html ?? '', scenes);
    const text = markdown
      ? (scene.markdown ??= htmlToMarkdown(scene.clean))
      : (scene.plain ??= htmlToText(scene.clean));
    if (!text.trim()) continue;
    if (sceneWritten) parts.push(sep);
    parts.push(text);
    sceneWritten = true;
  }
  keptScenes = scenes;
  const text = parts.join('\n\n') + '\n';
  return {
    text,
    html: `<pre class="cp-pre">${escapeHtml(text)}</pre>`,
    ext: markdown ? 'md' : 'txt',
    mime: markdown ? 'text/markdown' : 'text/plain',
  };
}

/** What one stored document text gives: its sanitized HTML, and its text forms once they are asked for. */
interface SceneForms {
  clean: string;
  blank?: boolean;
  markdown?: string;
  plain?: string;
}

// The dialog recompiles on every change, and most scenes have not changed since the last compile:
// what each text gave is kept from one compile to the next.
let keptScenes = new Map<string, SceneForms>();

function sceneForms(html: string, next: Map<string, SceneForms>): SceneForms {
  const forms = keptScenes.get(html) ?? { clean: sanitizeDocument(html) };
  next.set(html, forms);
  return forms;
}

function compileHtml(
  meta: ProjectMeta,
  entries: ManuscriptEntry[],
  words: number,
  ms: boolean,
): CompileResult {
  const { titlePage, chapterTitles } = meta.compile;
  const title = escapeHtml(meta.title || 'Untitled');
  const author = escapeHtml(meta.author || '');
  const sep = `<p class="cp-sep">${escapeHtml(meta.compile.sceneSep || '#')}</p>`;
  let body = '';
  if (titlePage) {
    body += ms
      ? `<section class="cp-title"><div class="cp-tl">${author}</div><div class="cp-tr">about ${approxWordCount(words)} words</div>` +
        `<div class="cp-tc"><h1>${title}</h1><p>by ${author || 'Author'}</p></div></section>`
      : `<section class="cp-title"><h1>${title}</h1>${author ? `<p>${author}</p>` : ''}</section>`;
  }
  const scenes = new Map<string, SceneForms>();
  let sceneWritten = false;
  for (const entry of entries) {
    if (entry.kind === 'chapter') {
      if (chapterTitles) body += `<h2 class="cp-ch">${escapeHtml(entry.title)}</h2>`;
      sceneWritten = false;
      continue;
    }
    // Stored text may come from a backup file; only the editor's own markup goes into the book.
    const scene = sceneForms(entry.html ?? '', scenes);
    if ((scene.blank ??= !scene.clean.replace(/<[^>]*>/g, '').trim())) continue;
    if (sceneWritten) body += sep;
    body += `<div class="cp-scene">${scene.clean}</div>`;
    sceneWritten = true;
  }
  keptScenes = scenes;
  const html = `<div class="cp ${ms ? 'cp-ms' : 'cp-rd'}">${body}</div>`;
  const css = ms ? manuscriptCss : readingCopyCss;
  const text =
    '<!doctype html><html lang="en"><head><meta charset="utf-8">' +
    '<meta name="viewport" content="width=device-width,initial-scale=1">' +
    `<title>${title}</title><style>${css}</style></head><body>${html}</body></html>`;
  return { text, html, css, ext: 'html', mime: 'text/html' };
}
