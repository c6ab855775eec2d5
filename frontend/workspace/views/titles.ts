// Titles in the views: how much of one is shown, and committing one typed into a title field.
import { updateNode } from '../../core/nodeops';

/**
 * How many characters of a title are laid out where it is shown: more than any line or heading of
 * the page holds, and few enough that a title of a megabyte costs no more than a short one.
 */
export const shownTitleLength = 1000;

/** The most characters a text field holds: both engines cut a longer value short. */
export const fieldTitleLength = 524_288;

/** Give a title as the page shows it: a longer one cut to `shownTitleLength` with "…". */
export function shownTitle(title: string): string {
  if (title.length <= shownTitleLength) return title;
  // Never half a character written as two code units.
  const last = title.charCodeAt(shownTitleLength - 1);
  const cut = last >= 0xd800 && last < 0xdc00 ? shownTitleLength - 1 : shownTitleLength;
  return title.slice(0, cut) + '…';
}

/** Store the field's title, trimmed, or "Untitled" when nothing is left, and show what was stored. */
export function commitTitle(id: string, field: HTMLInputElement): void {
  const title = field.value.trim() || 'Untitled';
  updateNode(id, { title });
  // The stored title may not change ("Untitled" again), so the field is set by hand.
  field.value = title;
}
