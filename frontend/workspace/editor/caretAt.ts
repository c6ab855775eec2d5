// Putting an editor's caret at a point of the screen, as a press there would.
import type { Editor } from '@tiptap/core';
import { Selection, TextSelection } from '@tiptap/pm/state';
import type { EditorView } from '@tiptap/pm/view';

const clamp = (value: number, low: number, high: number) =>
  Math.min(Math.max(value, low), Math.max(low, high));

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

/** Put the editor's caret at the text position nearest the point and give it the focus, without scrolling. */
export function caretAt(editor: Editor, x: number, y: number): void {
  const { view } = editor;
  const pos = nearestPosition(view, x, y);
  view.dispatch(view.state.tr.setSelection(TextSelection.near(view.state.doc.resolve(pos))));
  view.focus();
}
