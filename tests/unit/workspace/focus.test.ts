import { afterEach, describe, expect, it } from 'vitest';
import { cycleTab, focusReturn } from '../../../frontend/workspace/dialogs/focus';

afterEach(() => document.body.replaceChildren());

/** A dialog box like the welcome dialog's: a group of two radios, a field, two buttons, a hidden input. */
function box(chosen: 'a' | 'b', lastDisabled = false): HTMLElement {
  const element = document.createElement('div');
  element.innerHTML = `
    <input type="radio" name="tpl" value="a"${chosen === 'a' ? ' checked' : ''}>
    <input type="radio" name="tpl" value="b"${chosen === 'b' ? ' checked' : ''}>
    <input id="title">
    <button id="create">Create</button>
    <button id="open"${lastDisabled ? ' disabled' : ''}>Open</button>
    <input type="file" hidden>`;
  document.body.append(element);
  return element;
}

function tab(within: HTMLElement, from: string, shiftKey = false): { prevented: boolean; focused: string } {
  within.querySelector<HTMLElement>(from)!.focus();
  const event = new KeyboardEvent('keydown', { key: 'Tab', shiftKey, cancelable: true });
  cycleTab(event, within);
  const at = document.activeElement as HTMLInputElement;
  return { prevented: event.defaultPrevented, focused: at.id || at.value };
}

describe('cycleTab', () => {
  it.each([
    ['Tab on the last control goes round to the checked radio', 'b', '#open', false, false, true, 'b'],
    [
      'Shift+Tab on the checked radio goes to the last control',
      'b',
      '[value="b"]',
      true,
      false,
      true,
      'open',
    ],
    ['Shift+Tab on the first radio, when it is checked', 'a', '[value="a"]', true, false, true, 'open'],
    ['a Tab between controls is left to the browser', 'a', '#title', false, false, false, 'title'],
    ['a disabled last button is passed over', 'a', '#create', false, true, true, 'a'],
  ])('%s', (_, chosen, from, shift, lastDisabled, prevented, focused) => {
    const dialog = box(chosen as 'a' | 'b', lastDisabled);
    expect(tab(dialog, from, shift)).toEqual({ prevented, focused });
  });
});

describe('focusReturn', () => {
  it('focuses the element that had the focus again, unless it has left the page', async () => {
    const dialog = box('a');
    const title = dialog.querySelector<HTMLElement>('#title')!;
    title.focus();
    const giveBack = focusReturn();
    dialog.querySelector<HTMLElement>('#create')!.focus();
    giveBack();
    await Promise.resolve();
    expect(document.activeElement).toBe(title);

    const again = focusReturn();
    dialog.querySelector<HTMLElement>('#open')!.focus();
    title.remove();
    again();
    await Promise.resolve();
    expect(document.activeElement?.id).toBe('open');
  });
});
