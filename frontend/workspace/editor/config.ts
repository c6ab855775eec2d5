// How every document editor is built, and what it hands to the store.
import type { Editor, Extensions } from '@tiptap/core';
import { DOMSerializer, type Node as ProseMirrorNode } from '@tiptap/pm/model';
import { NodeSelection } from '@tiptap/pm/state';
import type { EditorView } from '@tiptap/pm/view';
import Blockquote from '@tiptap/extension-blockquote';
import Bold from '@tiptap/extension-bold';
import Document from '@tiptap/extension-document';
import HardBreak from '@tiptap/extension-hard-break';
import Heading from '@tiptap/extension-heading';
import HorizontalRule from '@tiptap/extension-horizontal-rule';
import Italic from '@tiptap/extension-italic';
import { BulletList, ListItem, ListKeymap, OrderedList } from '@tiptap/extension-list';
import Paragraph from '@tiptap/extension-paragraph';
import Placeholder from '@tiptap/extension-placeholder';
import Strike from '@tiptap/extension-strike';
import Text from '@tiptap/extension-text';
import Typography from '@tiptap/extension-typography';
import Underline from '@tiptap/extension-underline';
import { Dropcursor, Gapcursor, TrailingNode, UndoRedo } from '@tiptap/extensions';
import { countWords } from '../../core/model';
import { glideTarget, glideTo, stopGlide } from './glide';

/** Quiet time after the last change before the text goes to the store. */
export const editFlushDelay = 300;
/** The longest a change waits for that quiet time while typing goes on. */
export const editFlushMaxWait = 1000;
/** Where typewriter scrolling holds the caret, as a share of the scroll container's height. */
export const typewriterLine = 0.45;
/** A caret offset of this many pixels or less is left alone. */
export const typewriterTolerance = 4;

/** How far inside its container's edge a caret brought into view lands, as ProseMirror keeps it. */
export const caretMargin = 5;

/** How stored text is read: the page keeps white space as typed, so runs of spaces stay as they are. */
export const parseOptions = { preserveWhitespace: true } as const;

/** Build the extension list of a document editor showing the given placeholder. */
export function editorExtensions(placeholder: string): Extensions {
  // The order settles ties between extensions of one priority (keys, input rules): TipTap's starter kit's.
  return [
    Bold,
    Blockquote,
    BulletList,
    Document,
    Dropcursor,
    Gapcursor,
    HardBreak,
    Heading.configure({ levels: [1, 2, 3] }),
    UndoRedo,
    HorizontalRule,
    Italic,
    ListItem,
    ListKeymap,
    OrderedList,
    Paragraph,
    Strike,
    Text,
    Underline,
    TrailingNode,
    Typography,
    Placeholder.configure({ placeholder }),
  ];
}

// The HTML and word count of each top-level block, by the block: ProseMirror keeps the blocks a
// change leaves alone, so a long document's text is rebuilt and recounted from the few blocks that
// changed, not serialized and counted whole. Counting ends a word at every tag, and each block's HTML
// begins and ends with one, so the counts of the blocks add up to the count of the whole text.
const blockTexts = new WeakMap<ProseMirrorNode, { html: string; words: number }>();
let inertDocument: Document | null = null;

/** Give the editor's text in stored form, the empty string when nothing but empty blocks remain, and its word count. */
export function documentText(editor: Editor): { html: string; words: number } {
  // Scene breaks and line breaks are leaves, so `isEmpty` already counts them as content.
  if (editor.isEmpty) return { html: '', words: 0 };
  inertDocument ??= document.implementation.createHTMLDocument();
  const serializer = DOMSerializer.fromSchema(editor.schema);
  let html = '';
  let words = 0;
  editor.state.doc.forEach((block) => {
    let text = blockTexts.get(block);
    if (text === undefined) {
      const markup = (serializer.serializeNode(block, { document: inertDocument! }) as Element).outerHTML;
      text = { html: markup, words: countWords(markup) };
      blockTexts.set(block, text);
    }
    html += text.html;
    words += text.words;
  });
  return { html, words };
}

/**
 * Scroll the enclosing `data-scroll` container so the caret sits on the typewriter line: gliding
 * after a pause, at once while an earlier glide still runs. Gives false, leaving the scroll to
 * ProseMirror, only when there is no such container.
 */
export function typewriterScroll(view: EditorView): boolean {
  try {
    const caret = view.coordsAtPos(view.state.selection.from);
    const container = view.dom.closest('[data-scroll]');
    if (!container) return false;
    const box = container.getBoundingClientRect();
    const offset = caret.top - (box.top + box.height * typewriterLine);
    const limit = container.scrollHeight - container.clientHeight;
    const target = Math.min(Math.max(container.scrollTop + offset, 0), limit);
    const heading = glideTarget(container);
    if (heading !== null) {
      // Restarting the glide on every key would leave the page trailing behind the writer.
      if (Math.abs(target - heading) <= typewriterTolerance) return true;
      stopGlide(container);
      container.scrollTop = target;
    } else if (Math.abs(offset) > typewriterTolerance) glideTo(container, target);
  } catch {
    // A position that cannot be measured (mid-layout, detached): leave the caret where it is.
  }
  return true;
}

/**
 * Bring the caret into view inside the enclosing `data-scroll` container, the one part of the page
 * that scrolls, as ProseMirror would; its own way measures every ancestor up to the window on each
 * key. Leaves a selected node, or an editor outside such a container, to ProseMirror.
 */
export function revealCaret(view: EditorView): boolean {
  const container = view.dom.closest('[data-scroll]');
  if (!container || view.state.selection instanceof NodeSelection) return false;
  const caret = view.coordsAtPos(view.state.selection.head, 1);
  // A caret without a box (its page hidden) has nowhere to go.
  if (!caret.top && !caret.bottom && !caret.left && !caret.right) return true;
  const top = container.getBoundingClientRect().top;
  const bottom = top + container.clientHeight;
  if (caret.top < top) container.scrollTop -= top - caret.top + caretMargin;
  else if (caret.bottom > bottom) {
    const tall = caret.bottom - caret.top > bottom - top;
    container.scrollTop += tall ? caret.top + caretMargin - top : caret.bottom - bottom + caretMargin;
  }
  return true;
}
