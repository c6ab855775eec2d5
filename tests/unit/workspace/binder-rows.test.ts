import { beforeEach, describe, expect, it } from 'vitest';
import { flushSync } from 'svelte';
import { createNode, selectNode } from '../../../frontend/core/nodeops';
import { store } from '../../../frontend/core/store.svelte';
import BinderPane from '../../../frontend/workspace/binder/BinderPane.svelte';
import { binderUi, dropPositionAt, dropTarget } from '../../../frontend/workspace/binder/binderUi.svelte';
import { buildProject, folder, text } from '../fixtures';
import { click, openBuilt, show } from './mounting';

function project() {
  return buildProject({
    manuscript: [
      folder('Part One', {}, [
        folder('Chapter 1', {}, [text('Deep scene')]),
        text('Opening', { label: 'l2' }),
        text('Second', { include: false }),
        text('Third'),
      ]),
    ],
    research: [text('Places')],
    trash: [folder('Old', {}, [text('Older')])],
  });
}

let built: ReturnType<typeof project>;
let pane: HTMLElement;

beforeEach(() => {
  binderUi.expanded = {};
  binderUi.menu = null;
  store.renaming = null;
  store.search = '';
  built = project();
  openBuilt(built, 'Opening');
  pane = show(BinderPane, {});
});

function row(title: string): HTMLElement {
  const found = pane.querySelector<HTMLElement>(`[data-binder-row="${built.id(title)}"]`);
  if (!found) throw new Error(`no row for ${title}`);
  return found;
}

function titles(): string[] {
  return [...pane.querySelectorAll('[data-binder-row] .title')].map((title) => title.textContent ?? '');
}

function press(target: Element, key: string, init: KeyboardEventInit = {}) {
  target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init }));
  flushSync();
}

function childTitles(title: string): string[] {
  return store.meta!.nodes[built.id(title)].children.map((id) => store.meta!.nodes[id].title);
}

function menuEntries(title: string): string[] {
  click(row(title).querySelector('.more'));
  const entries = [...pane.querySelectorAll('.menu [role="menuitem"]')];
  return entries.map((entry) => entry.textContent?.trim() || entry.getAttribute('aria-label') || '');
}

describe('the Binder tree', () => {
  it('starts with the two upper levels expanded and deeper items collapsed', () => {
    expect(titles()).toContain('Chapter 1');
    expect(titles()).not.toContain('Deep scene');
    expect(row('Chapter 1').getAttribute('aria-expanded')).toBe('false');
    expect(row('Part One').getAttribute('aria-expanded')).toBe('true');
  });

  it('counts only the direct children of the Trash, and shows no count for an empty Trash', () => {
    expect(row('Trash').querySelector('.count')?.textContent).toBe('1');
    click(row('Trash').querySelector('.more'));
    click(pane.querySelector('.menu .danger'));
    expect(row('Trash').querySelector('.count')).toBeNull();
  });

  it('mutes excluded items, never roots, and shows a dot only for a label that exists', () => {
    expect(row('Second').classList.contains('excluded')).toBe(true);
    expect(row('Manuscript').classList.contains('excluded')).toBe(false);
    expect(row('Opening').querySelector('.dot')?.getAttribute('title')).toBe('Chapter');
    store.meta!.nodes[built.id('Opening')].label = 'gone';
    flushSync();
    expect(row('Opening').querySelector('.dot')).toBeNull();
  });

  it('offers each kind of row its own menu entries', () => {
    expect(menuEntries('Trash')).toEqual(['Empty Trash']);
    expect(menuEntries('Manuscript')).toEqual(['Rename']);
    expect(menuEntries('Research')).toEqual(['Rename']);
    expect(pane.querySelector<HTMLButtonElement>('.menu button')!.disabled).toBe(true);
    expect(menuEntries('Old')).toEqual(['Rename', 'Restore']);
    expect(menuEntries('Third')).toEqual([
      'Rename',
      'Duplicate',
      'Move up',
      'Move down',
      'Move out a level',
      'Move into the item above',
      'Move to Trash',
    ]);
  });

  it('keeps the menu open while "Move up" is pressed again and again', () => {
    click(row('Third').querySelector('.more'));
    for (let i = 0; i < 3; i++) click(pane.querySelector('[aria-label="Move up"]'));
    expect(childTitles('Part One')).toEqual(['Third', 'Chapter 1', 'Opening', 'Second']);
    expect(binderUi.menu).toBe(built.id('Third'));
  });
});

describe('renaming a row', () => {
  function rename(title: string, typed: string, end: 'Enter' | 'Escape' | 'blur') {
    press(row(title), 'Enter');
    const field = pane.querySelector<HTMLInputElement>('input.rename')!;
    expect(field.value).toBe(title);
    field.value = typed;
    field.dispatchEvent(new Event('input', { bubbles: true }));
    if (end === 'blur') field.dispatchEvent(new FocusEvent('blur'));
    else press(field, end);
    flushSync();
  }

  it.each([
    ['  Harbour  ', 'Enter', 'Harbour'],
    ['   ', 'Enter', 'Opening'],
    ['Harbour', 'blur', 'Harbour'],
    ['Harbour', 'Escape', 'Opening'],
  ] as const)('stores %j ended by %s as %j', (typed, end, stored) => {
    rename('Opening', typed, end);
    expect(store.renaming).toBeNull();
    expect(store.meta!.nodes[built.id('Opening')].title).toBe(stored);
    expect(pane.querySelector('input.rename')).toBeNull();
  });

  it.each([
    ['Third', 'Third'],
    ['Research', null],
  ])('picks %s on a double click and puts %j under renaming', (title, renamed) => {
    click(row(title));
    click(row(title));
    row(title).dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
    flushSync();
    expect(store.selected).toBe(built.id(title));
    expect(store.renaming).toBe(renamed && built.id(renamed));
  });

  it('moves the selection mark and the rename field to each new document, and off the row named', () => {
    // Rows marked in any of the three ways: each must hold for the selected row alone.
    const marked = () =>
      [...pane.querySelectorAll<HTMLElement>('.row.sel, [aria-selected="true"], [tabindex="0"]')].map(
        (mark) => mark.dataset.binderRow,
      );
    const field = () => pane.querySelector<HTMLInputElement>('input.rename');
    expect(marked()).toEqual([built.id('Opening')]);
    for (const name of ['Harbour', 'Quay']) {
      const created = createNode('text');
      flushSync();
      expect(marked()).toEqual([created]);
      expect(field()?.closest('[data-binder-row]')?.getAttribute('data-binder-row')).toBe(created);
      field()!.value = name;
      field()!.dispatchEvent(new Event('input', { bubbles: true }));
      press(field()!, 'Enter');
      expect(field()).toBeNull();
      expect(marked()).toEqual([created]);
    }
    expect(childTitles('Part One')).toEqual(['Chapter 1', 'Opening', 'Harbour', 'Quay', 'Second', 'Third']);
  });

  it('does not commit on the loss of focus that follows Escape', () => {
    press(row('Opening'), 'Enter');
    const field = pane.querySelector<HTMLInputElement>('input.rename')!;
    field.value = 'Harbour';
    field.dispatchEvent(new Event('input', { bubbles: true }));
    press(field, 'Escape');
    field.dispatchEvent(new FocusEvent('blur'));
    expect(store.meta!.nodes[built.id('Opening')].title).toBe('Opening');
  });

  it('keeps keys typed in the field from the row and the window', () => {
    let reached = false;
    const listener = () => (reached = true);
    press(row('Opening'), 'F2');
    window.addEventListener('keydown', listener);
    press(pane.querySelector('input.rename')!, 'Delete');
    window.removeEventListener('keydown', listener);
    expect(reached).toBe(false);
    expect(childTitles('Part One')).toContain('Opening');
  });

  it.each(['Enter', 'F2'])('ignores %s on the Manuscript row, whose menu still renames it', (key) => {
    press(row('Manuscript'), key);
    expect(store.renaming).toBeNull();
    click(row('Manuscript').querySelector('.more'));
    click(pane.querySelector('.menu [role="menuitem"]'));
    expect(store.renaming).toBe(built.meta.draftId);
  });
});

describe('row keys', () => {
  it('moves the selection down and up through the visible rows', () => {
    press(row('Opening'), 'ArrowDown');
    expect(store.selected).toBe(built.id('Second'));
    press(row('Second'), 'ArrowUp');
    press(row('Opening'), 'ArrowUp');
    expect(store.selected).toBe(built.id('Chapter 1'));
  });

  it('expands with ArrowRight and goes to the parent with ArrowLeft', () => {
    press(row('Chapter 1'), 'ArrowRight');
    expect(titles()).toContain('Deep scene');
    press(row('Chapter 1'), 'ArrowRight');
    expect(store.selected).toBe(built.id('Deep scene'));
    press(row('Deep scene'), 'ArrowLeft');
    expect(store.selected).toBe(built.id('Chapter 1'));
    press(row('Chapter 1'), 'ArrowLeft');
    expect(titles()).not.toContain('Deep scene');
  });

  it('moves an item up with Alt+ArrowUp and leaves the item above selected', () => {
    press(row('Second'), 'ArrowUp', { altKey: true });
    expect(childTitles('Part One')).toEqual(['Chapter 1', 'Second', 'Opening', 'Third']);
    expect(store.selected).toBe(built.id('Opening'));
  });

  it('trashes with Delete and Meta+Backspace, but not roots, items in the Trash or plain Backspace', () => {
    press(row('Older'), 'Delete');
    press(row('Trash'), 'Delete');
    press(row('Third'), 'Backspace');
    expect(childTitles('Trash')).toEqual(['Old']);
    press(row('Third'), 'Backspace', { metaKey: true });
    press(row('Second'), 'Delete');
    expect(childTitles('Trash')).toEqual(['Second', 'Third', 'Old']);
  });
});

describe('drop positions', () => {
  it.each([
    [0, false, 'before'],
    [0.27, false, 'before'],
    [0.28, false, 'inside'],
    [0.72, false, 'inside'],
    [0.73, false, 'after'],
    [0.1, true, 'inside'],
    [0.9, true, 'inside'],
  ] as const)('reads a pointer at %d of the row (root: %s) as %s', (fraction, onRoot, pos) => {
    expect(dropPositionAt(fraction, onRoot)).toBe(pos);
  });

  it('aims before, after and inside a row at its parent and place, or its own end', () => {
    const meta = store.meta!;
    expect(dropTarget(meta, built.id('Opening'), 'before')).toEqual({
      parent: built.id('Part One'),
      index: 1,
    });
    expect(dropTarget(meta, built.id('Opening'), 'after')).toEqual({
      parent: built.id('Part One'),
      index: 2,
    });
    expect(dropTarget(meta, built.id('Part One'), 'inside')).toEqual({
      parent: built.id('Part One'),
      index: 4,
    });
    expect(dropTarget(meta, built.id('Trash'), 'after')).toEqual({ parent: 'ROOT', index: 3 });
  });
});

describe('a long tree', () => {
  beforeEach(() => {
    const chapter = (c: number) =>
      folder(
        `Chapter ${c}`,
        {},
        Array.from({ length: 50 }, (_, k) => text(`Scene ${c}.${k + 1}`)),
      );
    built = buildProject({ manuscript: [chapter(1), chapter(2), chapter(3)] });
    openBuilt(built, 'Scene 1.1');
    pane = show(BinderPane, {});
  });

  const place = (title: string) =>
    ['aria-level', 'aria-posinset', 'aria-setsize'].map((name) => row(title).getAttribute(name));
  const isBuilt = (title: string) => pane.querySelector(`[data-binder-row="${built.id(title)}"]`) !== null;

  it('builds the rows from the top, each telling its level and place among its siblings', () => {
    const first = titles();
    expect(first.slice(0, 3)).toEqual(['Manuscript', 'Chapter 1', 'Scene 1.1']);
    expect(first.length).toBeLessThan(100);
    expect(place('Manuscript')).toEqual(['1', '1', '3']);
    expect(place('Chapter 1')).toEqual(['2', '1', '3']);
    expect(place('Scene 1.7')).toEqual(['3', '7', '50']);
    expect(isBuilt('Scene 3.50')).toBe(false);
  });

  it('builds a far row selected from elsewhere, and keys from it reach rows that were not built', () => {
    selectNode(built.id('Scene 3.50'));
    flushSync();
    expect(place('Scene 3.50')).toEqual(['3', '50', '50']);
    expect(row('Scene 3.50').tabIndex).toBe(0);
    // With a row either side, so that the next key has its row.
    expect(place('Research')).toEqual(['1', '2', '3']);
    expect(isBuilt('Chapter 3')).toBe(false);

    press(row('Scene 3.50'), 'ArrowLeft');
    expect(store.selected).toBe(built.id('Chapter 3'));
    expect(document.activeElement).toBe(row('Chapter 3'));
    press(row('Chapter 3'), 'ArrowUp');
    expect(document.activeElement).toBe(row('Scene 2.50'));
    expect(place('Scene 2.50')).toEqual(['3', '50', '50']);
  });
});
