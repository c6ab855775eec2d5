// The Outline's label and status selectors. A thousand rows each carry two of them, and giving each
// option its own reactive block was a large part of a row's cost; the options are built once per
// list and copied into every selector.
import type { Attachment } from 'svelte/attachments';

/** Build a selector's options: "—" with the empty value, then one per entry, in order. */
export function choiceOptions(entries: readonly { id: string; name: string }[]): DocumentFragment {
  const options = document.createDocumentFragment();
  options.append(new Option('—', ''), ...entries.map((entry) => new Option(entry.name, entry.id)));
  return options;
}

// The options each selector was last filled with, so that a new choice keeps them.
const filled = new WeakMap<HTMLSelectElement, DocumentFragment>();

/** Fill the selector with a copy of the options and choose the id, or "—" for none. */
export function choices(options: DocumentFragment, chosen: string | null): Attachment<HTMLSelectElement> {
  return (select) => {
    if (filled.get(select) !== options) {
      select.replaceChildren(options.cloneNode(true));
      filled.set(select, options);
    }
    // Choosing costs a select a fair amount even when nothing changes, and a fresh one already shows "—".
    const value = chosen ?? '';
    if (select.value !== value) select.value = value;
  };
}
