// Keyboard focus in the modal dialogs: Tab goes round inside the dialog, and a dialog that closes
// hands the focus back to where it was.

const focusable = 'button, input, select, [tabindex]:not([tabindex="-1"])';

/** List the box's controls that Tab can reach, in document order. */
function tabStops(box: HTMLElement): HTMLElement[] {
  const unchecked = (el: HTMLElement) =>
    el instanceof HTMLInputElement &&
    el.type === 'radio' &&
    !el.checked &&
    el !== document.activeElement &&
    box.querySelector(`input[type="radio"][name="${el.name}"]:checked`) !== null;
  // Tab stops once in a group of radios, at its checked one.
  return [...box.querySelectorAll<HTMLElement>(focusable)].filter(
    (el) => !el.matches(':disabled') && el.closest('[hidden]') === null && !unchecked(el),
  );
}

/**
 * Keep Tab inside the box: Tab on its last control goes to the first, Shift+Tab on the first (or
 * from outside the list) to the last; every other Tab is the browser's.
 */
export function cycleTab(event: KeyboardEvent, box: HTMLElement | undefined): void {
  if (event.key !== 'Tab' || !box) return;
  const list = tabStops(box);
  if (list.length === 0) return;
  const at = list.indexOf(document.activeElement as HTMLElement);
  if (event.shiftKey && at <= 0) {
    event.preventDefault();
    list[list.length - 1].focus();
  } else if (!event.shiftKey && at === list.length - 1) {
    event.preventDefault();
    list[0].focus();
  }
}

// What lies under the topmost dialog: hidden from assistive technology, and no place for the focus.
const covered = '[aria-hidden="true"]';

/** Give the focus up when it lies under the topmost dialog (a dialog that takes none leaves it nowhere). */
export function leaveCoveredFocus(): void {
  const focused = document.activeElement;
  if (focused instanceof HTMLElement && focused.closest(covered)) focused.blur();
}

/**
 * Take focus that lands under the topmost dialog into that dialog: back to the control of the
 * dialog that had it, else to the dialog's first control.
 */
export function holdFocusInTopDialog(event: FocusEvent): void {
  if (!(event.target instanceof Element) || !event.target.closest(covered)) return;
  const top = [...document.querySelectorAll<HTMLElement>('[aria-modal="true"]')].find(
    (dialog) => !dialog.closest(covered),
  );
  if (!top) return;
  const left = event.relatedTarget;
  if (left instanceof HTMLElement && top.contains(left)) left.focus({ preventScroll: true });
  else tabStops(top)[0]?.focus({ preventScroll: true });
}

/** Note the element that has the focus now, and give a function that focuses it again. */
export function focusReturn(): () => void {
  const before = document.activeElement;
  return () => {
    if (!(before instanceof HTMLElement) || before === document.body) return;
    // Once the update that closes the dialog is done, and not under another dialog that is open then.
    queueMicrotask(() => {
      if (before.isConnected && !before.closest(covered)) before.focus({ preventScroll: true });
    });
  };
}
