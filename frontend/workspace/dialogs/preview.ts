// The Compile dialog's preview holds the whole book, which the web engine would style and lay out
// in full before the first paint. Cut into runs that skip layout and paint while offscreen
// (content-visibility in the dialog's styles), it shows the same and can be scrolled and searched
// the same way. Parsing a whole book is slow too: each block of an HTML format is parsed once and
// moved into the next preview of the same dialog that holds it again.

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

/** The blocks the markup holds, those of the last preview reused and the others parsed in one go. */
function blocksOf(markup: string[], kept: KeptBlocks): { blocks: Element[]; next: KeptBlocks } {
  const next: KeptBlocks = new Map();
  const blocks = markup.map((html) => kept.get(html)?.pop());
  const missing = markup.filter((_, i) => !blocks[i]);
  const fresh = [...parsed(missing.join('')).children].reverse();
  markup.forEach((html, i) => {
    blocks[i] ??= fresh.pop();
    const same = next.get(html);
    if (same) same.push(blocks[i]!);
    else next.set(html, [blocks[i]!]);
  });
  return { blocks: blocks as Element[], next };
}

// A run may end only after a scene whose last block is a paragraph with text: such a paragraph has
// no margins and lets none through from the blocks before it, so no margin collapses across the
// run's edge and the spacing stays as it is without the runs.
function endsInParagraph(block: Element | undefined): boolean {
  if (!block?.classList.contains('cp-scene')) return false;
  const last = block.lastElementChild;
  return last?.localName === 'p' && !!last.textContent?.trim();
}

function runsOfBlocks(blocks: Element[]): HTMLDivElement[] {
  const runs: Element[][] = [];
  let scenes = runScenes;
  blocks.forEach((block, i) => {
    if (scenes >= runScenes && (i === 0 || endsInParagraph(blocks[i - 1]))) {
      runs.push([]);
      scenes = 0;
    }
    runs[runs.length - 1].push(block);
    if (block.classList.contains('cp-scene')) scenes++;
  });
  const chars = (run: Element[]) => run.reduce((sum, block) => sum + (block.textContent?.length ?? 0), 0);
  return runs.map((run) => runOf(run, chars(run), htmlHeightPerChar));
}

// Each run ends after a blank line, or at the end: its last line break ends its last line as it
// did in the whole text.
function runsOfText(text: string): HTMLDivElement[] {
  const runs: HTMLDivElement[] = [];
  for (let start = 0; start < text.length;) {
    const cut = text.indexOf('\n\n', start + runChars);
    const end = cut < 0 ? text.length : cut + 2;
    runs.push(runOf([text.slice(start, end)], end - start, textHeightPerChar));
    start = end;
  }
  return runs;
}

/**
 * Make the preview builder of one dialog: it turns a compiled fragment (an HTML format's wrapper of
 * blocks, or a text format's pre) into its preview, cut into runs, reusing the blocks of its last one.
 */
export function previewBuilder(): (html: string) => DocumentFragment {
  let kept: KeptBlocks = new Map();
  return (html) => {
    const book = wrapper.exec(html);
    const fragment = document.createDocumentFragment();
    if (book) {
      const root = document.createElement('div');
      root.className = book[1];
      const { blocks, next } = blocksOf(blockMarkup(book[2]), kept);
      kept = next;
      root.append(...runsOfBlocks(blocks));
      fragment.append(root);
    } else {
      fragment.append(parsed(html));
      const pre = fragment.firstElementChild;
      pre?.replaceChildren(...runsOfText(pre.textContent ?? ''));
    }
    return fragment;
  };
}
