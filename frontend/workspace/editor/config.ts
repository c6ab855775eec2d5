// How every document editor is built, and what it hands to the store.
import type { Editor, Extensions } from '@tiptap/core';
import StarterKit from '@tiptap/starter-kit';
import Typography from '@tiptap/extension-typography';
import Placeholder from '@tiptap/extension-placeholder';

/** Quiet time after the last change before the text goes to the store. */
export const editFlushDelay = 300;
/** Where typewriter scrolling holds the caret, as a share of the scroll container's height. */
export const typewriterLine = 0.45;
/** A caret offset of this many pixels or less is left alone. */
export const typewriterTolerance = 4;

/** How stored text is read: the page keeps white space as typed, so runs of spaces stay as they are. */
export const parseOptions = { preserveWhitespace: true } as const;

/** Build the extension list of a document editor showing the given placeholder. */
export function editorExtensions(placeholder: string): Extensions {
  return [
    StarterKit.configure({ heading: { levels: [1, 2, 3] }, link: false, code: false, codeBlock: false }),
    Typography,
    Placeholder.configure({ placeholder }),
  ];
}

/** Give the editor's text in stored form: the empty string when nothing but empty blocks remain. */
export function documentText(editor: Editor): string {
  // Scene breaks and line breaks are leaves, so `isEmpty` already counts them as content.
  return editor.isEmpty ? '' : editor.getHTML();
}

/** Scroll the enclosing `data-scroll` container so the caret sits on the typewriter line. */
export function typewriterScroll(editor: Editor): void {
  try {
    const caret = editor.view.coordsAtPos(editor.state.selection.from);
    const container = editor.view.dom.closest('[data-scroll]');
    if (!container) return;
    const box = container.getBoundingClientRect();
    const offset = caret.top - (box.top + box.height * typewriterLine);
    if (Math.abs(offset) > typewriterTolerance) container.scrollBy({ top: offset, behavior: 'smooth' });
  } catch {
    // A position that cannot be measured (mid-layout, detached): leave the caret where it is.
  }
}
