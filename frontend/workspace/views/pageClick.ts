// A press on the page beside or below the text writes there: the caret goes to the nearest place
// of the document pressed in, as it would on the text itself.
import type { TiptapEditorHTMLElement } from '@tiptap/core';
import { Selection, TextSelection } from '@tiptap/pm/state';
import type { EditorView } from '@tiptap/pm/view';

const clamp = (value: number, low: number, high: number) =>
  Math.min(Math.max(value, low), Math.max(low, high));

/** Find the section of a stack whose box lies nearest the height y. */
function nearestSection(page: Element, y: number): Element | null {
  let best: Element | null = null;
  let bestDistance = Infinity;
  for (const section of page.querySelectorAll('.sec')) {
    const box = section.getBoundingClientRect();
    const distance = y < box.top ? box.top - y : Math.max(y - box.bottom, 0);
    if (distance < bestDistance) [best, bestDistance] = [section, distance];
  }
  return best;
}

/** Give the text position nearest the point: below the last line, the end of the text. */
function nearestPosition(view: EditorView, x: number, y: number): number {
  const end = Selection.atEnd(view.state.doc).from;
  const box = view.dom.getBoundingClientRect();
  if (y > Math.min(view.coordsAtPos(end).bottom, box.bottom)) return end;
  const found = view.posAtCoords({
    left: clamp(x, box.left + 1, box.right - 1),
    top: clamp(y, box.top + 1, box.bottom - 1),
  });
  return found?.pos ?? end;
}

/**
 * Put the caret where a press on the page outside the text points, and focus that editor without
 * scrolling. Presses on the text itself, on fields and on buttons are left to them.
 */
export function writeAtPagePress(event: MouseEvent & { currentTarget: Element }): void {
  if (event.button !== 0 || !(event.target instanceof Element)) return;
  if (event.target.closest('.ProseMirror, input, textarea, select, button, a')) return;
  const holder =
    event.target.closest('.sec') ?? nearestSection(event.currentTarget, event.clientY) ?? event.currentTarget;
  const editor = holder.querySelector<TiptapEditorHTMLElement>('.ProseMirror')?.editor;
  if (!editor || editor.isDestroyed) return;
  // Otherwise the press takes the focus away to nothing, and keys typed next go nowhere.
  event.preventDefault();
  const { view } = editor;
  const pos = nearestPosition(view, event.clientX, event.clientY);
  view.dispatch(view.state.tr.setSelection(TextSelection.near(view.state.doc.resolve(pos))));
  view.focus();
}
