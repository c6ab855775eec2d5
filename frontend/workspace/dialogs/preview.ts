// The Compile dialog's preview holds the whole book, which the web engine would style and lay out
// in full before the first paint. Cut into runs that skip layout and paint while offscreen
// (content-visibility in the dialog's styles), it shows the same and can be scrolled and searched
// the same way. Parsing a whole book is slow too: each block of an HTML format is parsed once and
// moved into the next preview of the same dialog that holds it again. The first run is shown at once,
// the others are built over the frames after it.
import { afterNextPaint } from '../paint';

/** The least a run holds: scenes of an HTML format, characters of a text format. */
const runScenes = 10;
const runChars = 20_000;
// Rough heights per character of text, for the scroll height while a run has not been laid out.
const htmlHeightPerChar = 0.45;
const textHeightPerChar = 0.23;

// The fragment's own blocks are the only elements in it with a class (document text keeps none),
// so it splits where their opening tags begin.
const wrapper = /^<div class="(cp [^"]*)">([\s\S]*)<\/div>$/;
const blockStart = /<(?:section class="cp-title"|h2 class="cp-ch"|p class="cp-sep"|div class="cp-scene")>/g;

function blockMarkup(body: string): string[] {
  const blocks: string[] = [];
  let start = 0;
  for (const { index } of body.matchAll(blockStart)) {
    if (index > start) blocks.push(body.slice(start, index));
    start = index;
  }
  if (start < body.length) blocks.push(body.slice(start));
  return blocks;
}

function runOf(content: (Node | string)[], chars: number, heightPerChar: number): HTMLDivElement {
  const div = document.createElement('div');
  div.className = 'run';
  div.style.containIntrinsicSize = `auto ${Math.round(chars * heightPerChar)}px`;
  div.append(...content);
  return div;
}

function parsed(html: string): DocumentFragment {
  const template = document.createElement('template');
  template.innerHTML = html;
  return template.content;
}

/** The parsed blocks of a preview, by their markup; identical blocks share one entry. */
type KeptBlocks = Map<string, Element[]>;

/** The blocks the markup holds, those of the last preview reused and the others parsed in one go; noted in `next`. */
function blocksOf(markup: string[], kept: KeptBlocks, next: KeptBlocks): Element[] {
  const blocks = markup.map((html) => kept.get(html)?.pop());
  const missing = markup.filter((_, i) => !blocks[i]);
  const fresh = missing.length ? [...parsed(missing.join('')).children].reverse() : [];
  markup.forEach((html, i) => {
    blocks[i] ??= fresh.pop();
    const same = next.get(html);
    if (same) same.push(blocks[i]!);
    else next.set(html, [blocks[i]!]);
  });
  return blocks as Element[];
}

// A run may end only after a scene whose last block is a paragraph with text: such a paragraph has
// no margins and lets none through from the blocks before it, so no margin collapses across the
// run's edge and the spacing stays as it is without the runs.
function endsInParagraph(block: Element | undefined): boolean {
  if (!block?.classList.contains('cp-scene')) return false;
  const last = block.lastElementChild;
  return last?.localName === 'p' && !!last.textContent?.trim();
}

const sceneStart = '<div class="cp-scene">';

/** The runs of a preview, made one at a time, and the height still to come, roughly. */
interface Runs {
  next(): HTMLDivElement | null;
  left(): number;
}

/** Make the runs of an HTML format's blocks, parsing each run's blocks as it is made. */
function htmlRuns(markup: string[], kept: KeptBlocks, next: KeptBlocks): Runs {
  let at = 0;
  let chars = markup.reduce((sum, block) => sum + block.length, 0);
  return {
    next() {
      if (at >= markup.length) return null;
      let end = at;
      for (let scenes = 0; end < markup.length && scenes < runScenes; end++)
        if (markup[end].startsWith(sceneStart)) scenes++;
      const run = blocksOf(markup.slice(at, end), kept, next);
      while (end < markup.length && !endsInParagraph(run.at(-1)))
        run.push(...blocksOf([markup[end++]], kept, next));
      for (; at < end; at++) chars -= markup[at].length;
      return runOf(
        run,
        run.reduce((sum, block) => sum + (block.textContent?.length ?? 0), 0),
        htmlHeightPerChar,
      );
    },
    left: () => chars * htmlHeightPerChar,
  };
}

// Each run ends after a blank line, or at the end: its last line break ends its last line as it
// did in the whole text.
function textRuns(text: string): Runs {
  let start = 0;
  return {
    next() {
      if (start >= text.length) return null;
      const cut = text.indexOf('\n\n', start + runChars);
      const end = cut < 0 ? text.length : cut + 2;
      const run = runOf([text.slice(start, end)], end - start, textHeightPerChar);
      start = end;
      return run;
    },
    left: () => (text.length - start) * textHeightPerChar,
  };
}

/** A preview being built: its outer element with the first run in it, and the rest to come. */
export interface Preview {
  fragment: DocumentFragment;
  /** Whether every run is built. */
  readonly done: boolean;
  /** Build the next run into the preview; tell whether any are left. */
  more(): boolean;
}

// Until the last run is built, a blank block of about the height of those left keeps the
// preview's length, so that its scroll bar reads as it will.
function previewOf(root: Element, runs: Runs): Preview {
  const fragment = document.createDocumentFragment();
  const rest = document.createElement('div');
  let left = 0;
  const more = () => {
    const run = runs.next();
    if (run) rest.before(run);
    left = runs.left();
    if (left > 0) rest.style.height = `${Math.round(left)}px`;
    else rest.remove();
    return left > 0;
  };
  root.append(rest);
  more();
  fragment.append(root);
  return {
    fragment,
    get done() {
      return left === 0;
    },
    more,
  };
}

/**
 * Make the preview builder of one dialog: it turns a compiled fragment (an HTML format's wrapper of
 * blocks, or a text format's pre) into its preview, cut into runs, reusing the blocks of its last one.
 */
export function previewBuilder(): (html: string) => Preview {
  let kept: KeptBlocks = new Map();
  let next: KeptBlocks = new Map();
  return (html) => {
    // The blocks of the last preview, and those it had not needed yet: a quick change of format
    // comes before its runs are all built.
    for (const [markup, blocks] of kept) {
      const same = next.get(markup);
      if (same) same.push(...blocks);
      else next.set(markup, blocks);
    }
    [kept, next] = [next, new Map()];
    const book = wrapper.exec(html);
    if (book) {
      const root = document.createElement('div');
      root.className = book[1];
      return previewOf(root, htmlRuns(blockMarkup(book[2]), kept, next));
    }
    const pre = parsed(html).firstElementChild!;
    const text = pre.textContent ?? '';
    pre.replaceChildren();
    return previewOf(pre, textRuns(text));
  };
}

// The standard manuscript's face is the one face the rest of the page does not use. Laid out before
// it has loaded, the book goes through the system's fallback fonts first and is laid out twice; so
// the first preview waits for it, once.
const manuscriptFace = '12pt "Courier Prime"';

// Settles once the face has loaded or failed to; none where the page cannot load faces itself.
let faceLoad: Promise<void> | undefined;
let faceSettled = false;

/** Start loading the standard manuscript's face, once: the preview is about to show it. */
function loadPreviewFace(): void {
  if (faceLoad || !('fonts' in document)) return;
  const settle = () => {
    faceSettled = true;
  };
  faceLoad = document.fonts.load(manuscriptFace).then(settle, settle);
}

// How long one step of building the preview may take before the page gets its turn.
const stepBudget = 8;

/**
 * Show the preview in the paper, its first run at once (once the manuscript's face has loaded) and
 * the others over the frames after, busy until the last; give the function that stops building it.
 */
export function showPreview(paper: HTMLElement, preview: Preview): () => void {
  let stopped = false;
  const step = () => {
    if (stopped) return;
    const start = performance.now();
    while (preview.more()) if (performance.now() - start > stepBudget) return afterNextPaint(step);
    paper.removeAttribute('aria-busy');
  };
  const show = () => {
    if (stopped) return;
    paper.replaceChildren(preview.fragment);
    if (preview.done) return paper.removeAttribute('aria-busy');
    paper.setAttribute('aria-busy', 'true');
    afterNextPaint(step);
  };
  loadPreviewFace();
  if (!faceLoad || faceSettled) show();
  else void faceLoad.then(show);
  return () => {
    stopped = true;
  };
}
