// A press on the page beside or below the text writes there: the caret goes to the nearest place
// of the document pressed in, as it would on the text itself.
import { caretAt } from '../editor/caretAt';
import { wakeEditor } from '../editor/waking';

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

/**
 * Put the caret where a press on the page outside the text points, and focus that editor without
 * scrolling. Presses on the text itself, on fields and on buttons are left to them.
 */
export function writeAtPagePress(event: MouseEvent & { currentTarget: Element }): void {
  if (event.button !== 0 || !(event.target instanceof Element)) return;
  if (event.target.closest('.ProseMirror, input, textarea, select, button, a')) return;
  const holder =
    event.target.closest('.sec') ?? nearestSection(event.currentTarget, event.clientY) ?? event.currentTarget;
  const host = holder.querySelector('.ed');
  const editor = host && wakeEditor(host);
  if (!editor || editor.isDestroyed) return;
  // Otherwise the press takes the focus away to nothing, and keys typed next go nowhere.
  event.preventDefault();
  caretAt(editor, event.clientX, event.clientY);
}
