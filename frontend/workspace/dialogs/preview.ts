// The Compile dialog's preview holds the whole book, which the web engine would style and lay out
// in full before the first paint. Cut into runs that skip layout and paint while offscreen
// (content-visibility in the dialog's styles), it shows the same and can be scrolled and searched
// the same way.

/** The least a run holds: scenes of an HTML format, characters of a text format. */
const runScenes = 10;
const runChars = 20_000;
// Rough heights per character of text, for the scroll height while a run has not been laid out.
const htmlHeightPerChar = 0.45;
const textHeightPerChar = 0.23;

function runOf(content: (Node | string)[], chars: number, heightPerChar: number, owner: Document) {
  const div = owner.createElement('div');
  div.className = 'run';
  div.style.containIntrinsicSize = `auto ${Math.round(chars * heightPerChar)}px`;
  div.append(...content);
  return div;
}

// A run may end only after a scene whose last block is a paragraph with text: such a paragraph has
// no margins and lets none through from the blocks before it, so no margin collapses across the
// run's edge and the spacing stays as it is without the runs.
function endsInParagraph(node: Node | null): boolean {
  if (!(node instanceof Element) || !node.classList.contains('cp-scene')) return false;
  const last = node.lastElementChild;
  return last?.localName === 'p' && !!last.textContent?.trim();
}

function cutBlocks(book: Element): void {
  const runs: Node[][] = [];
  let scenes = runScenes;
  for (const node of [...book.childNodes]) {
    if (scenes >= runScenes && (runs.length === 0 || endsInParagraph(node.previousSibling))) {
      runs.push([]);
      scenes = 0;
    }
    runs[runs.length - 1].push(node);
    if (node instanceof Element && node.classList.contains('cp-scene')) scenes++;
  }
  const chars = (nodes: Node[]) => nodes.reduce((sum, node) => sum + (node.textContent?.length ?? 0), 0);
  book.replaceChildren(
    ...runs.map((nodes) => runOf(nodes, chars(nodes), htmlHeightPerChar, book.ownerDocument)),
  );
}

// Each run ends after a blank line, or at the end: its last line break ends its last line as it
// did in the whole text.
function cutText(pre: Element): void {
  const text = pre.textContent ?? '';
  const runs: HTMLDivElement[] = [];
  for (let start = 0; start < text.length;) {
    const cut = text.indexOf('\n\n', start + runChars);
    const end = cut < 0 ? text.length : cut + 2;
    runs.push(runOf([text.slice(start, end)], end - start, textHeightPerChar, pre.ownerDocument));
    start = end;
  }
  pre.replaceChildren(...runs);
}

/** The preview of a compiled fragment, parsed and cut into runs. */
export function previewFragment(html: string): DocumentFragment {
  const template = document.createElement('template');
  template.innerHTML = html;
  const root = template.content.firstElementChild;
  if (root?.localName === 'pre') cutText(root);
  else if (root) cutBlocks(root);
  return template.content;
}
