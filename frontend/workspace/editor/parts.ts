// A very long document goes into its editor one part per frame: laid out in one go, ten megabytes
// of text stop the desktop engine for many seconds, and it has no cheap way to skip the blocks off
// the screen (one `content-visibility` box per block makes every layout of the text take seconds).
import { elementFromString, type Editor } from '@tiptap/core';
import { DOMParser } from '@tiptap/pm/model';
import { parseOptions } from './config';

/** About how many characters of text one part holds. */
export const partSize = 50_000;

/**
 * How many characters of stored text make a document that goes in parts: one that long takes
 * the desktop engine about half a second to lay out.
 */
export const longText = 400_000;

/** Tell whether a text is long enough to go into its editor in parts. */
export function isLong(text: string): boolean {
  return text.length > longText;
}

/**
 * Split the blocks of a parsed text into runs of about `size` characters, as [from, to) child
 * indices; each run but the last ends with a paragraph, which the editor would otherwise follow
 * with one of its own inside the text.
 */
export function splitParts(body: HTMLElement, size = partSize): [number, number][] {
  const parts: [number, number][] = [];
  const blocks = body.childNodes;
  let from = 0;
  let filled = 0;
  for (let i = 0; i < blocks.length; i++) {
    filled += blocks[i].textContent?.length ?? 0;
    if (filled >= size && blocks[i].nodeName === 'P' && i + 1 < blocks.length) {
      parts.push([from, i + 1]);
      from = i + 1;
      filled = 0;
    }
  }
  parts.push([from, blocks.length]);
  return parts;
}

/** A long text on its way into an editor. */
export interface Filling {
  /** Give the stored form of the blocks not in the editor yet ("" once it is whole). */
  rest(): string;
  /** Stop adding parts. */
  stop(): void;
}

// The markup of blocks as they were read: the stored text of what is not in the editor yet.
function markupOf(blocks: ArrayLike<ChildNode>, from: number): string {
  const escaper = document.createElement('div');
  let markup = '';
  for (let i = from; i < blocks.length; i++) {
    const block = blocks[i];
    if (block instanceof Element) markup += block.outerHTML;
    else if (block instanceof Text) {
      escaper.textContent = block.data;
      markup += escaper.innerHTML;
    }
  }
  return markup;
}

/**
 * Show a long text in place of what the editor holds: its first part at once, then one part per
 * frame at the end, outside the undo history and without a change event, so that nothing is
 * handed back for it. The writer can type meanwhile; what is not in yet is in `rest`.
 */
export function fillInParts(editor: Editor, text: string): Filling {
  // Read as the editor reads a text, but taken into it a range of blocks at a time; let go of
  // once all is in.
  let body: HTMLElement | null = elementFromString(text);
  const parser = DOMParser.fromSchema(editor.schema);
  const parts = splitParts(body);
  let next = 0;
  let frame = 0;
  const add = () => {
    const [from, to] = parts[next++];
    const { content } = parser.parse(body!, { ...parseOptions, from, to });
    if (next === parts.length) body = null;
    const { tr } = editor.state;
    const end = tr.doc.content.size;
    // The first part takes the place of what the editor held.
    tr.replaceWith(from === 0 ? 0 : end, end, content);
    editor.view.dispatch(tr.setMeta('addToHistory', false).setMeta('preventUpdate', true));
  };
  const addLater = () => {
    if (next < parts.length)
      frame = requestAnimationFrame(() => {
        add();
        addLater();
      });
  };
  add();
  // The second part waits for the frame after the first one's, so that each frame lays out one part.
  frame = requestAnimationFrame(addLater);
  return {
    rest: () => (body ? markupOf(body.childNodes, parts[next][0]) : ''),
    stop: () => {
      cancelAnimationFrame(frame);
      body = null;
    },
  };
}
