import { afterEach, describe, expect, it, vi } from 'vitest';
import { flushSync } from 'svelte';
import { store } from '../../../frontend/core/store.svelte';
import CardsView from '../../../frontend/workspace/views/CardsView.svelte';
import { buildProject, folder, text } from '../fixtures';
import { click, enter, openBuilt, show } from './mounting';

function chapterProject() {
  return buildProject({
    manuscript: [
      folder('Chapter', {}, [
        text('Arrival', { html: '<p>One two three</p>', label: 'l3', status: 's2' }),
        folder('Interlude', {}, [text('Letter', { html: '<p>four five</p>' })]),
        text('Departure', { label: 'gone', status: 'gone' }),
      ]),
      folder('Empty'),
      text('Stack', {}, [text('Beat')]),
    ],
    trash: [text('Old scene')],
    top: [text('Loose page')],
  });
}

function board(selected: string, onopen = vi.fn()) {
  const project = chapterProject();
  openBuilt(project, selected);
  const view = show(CardsView, { onopen });
  const cards = () => [...view.querySelectorAll<HTMLElement>('li.card')];
  const titles = () => cards().map((card) => card.querySelector<HTMLInputElement>('input.ct')!.value);
  const card = (title: string) =>
    cards().find((el) => el.querySelector<HTMLInputElement>('.ct')!.value === title)!;
  return { project, view, cards, titles, card, onopen };
}

afterEach(() => vi.useRealTimers());

describe('CardsView', () => {
  it('asks for a folder when a text outside every folder is selected', () => {
    const { view } = board('Loose page');
    expect(view.querySelector('p.none')?.textContent).toBe(
      'Select a folder in the Binder to see its documents as index cards.',
    );
  });

  it("shows a selected text's siblings with the folder's card count and word total", () => {
    const { view, titles } = board('Arrival');
    expect(view.querySelector('h1')?.textContent).toBe('Chapter');
    expect(view.querySelector('.bh .num')?.textContent).toBe('3 cards · 5 words');
    expect(titles()).toEqual(['Arrival', 'Interlude', 'Departure']);
    expect(view.querySelector('ol.board')?.getAttribute('aria-label')).toBe('Index cards for Chapter');
  });

  it('counts one card in the singular and an empty folder as 0 cards with only the add tile', () => {
    expect(board('Stack').view.querySelector('.bh .num')?.textContent).toMatch(/^1 card ·/);
    const empty = board('Empty');
    expect(empty.view.querySelector('.bh .num')?.textContent).toMatch(/^0 cards ·/);
    expect(empty.view.querySelectorAll('ol.board > li')).toHaveLength(1);
    expect(empty.view.querySelector('li.addcard')?.textContent?.trim()).toBe('Add card');
  });

  it('shows a label dot and status chip only for labels and statuses the project has', () => {
    const { card } = board('Arrival');
    expect(card('Arrival').querySelector('.dot')?.getAttribute('title')).toBe('Scene');
    expect(card('Arrival').querySelector('.chip')?.textContent).toBe('First Draft');
    expect(card('Departure').querySelector('.dot')).toBeNull();
    expect(card('Departure').querySelector('.chip')).toBeNull();
  });

  it('counts the words of everything below a card and marks containers', () => {
    const { card } = board('Arrival');
    expect(card('Interlude').querySelector('.wc')?.textContent).toBe('2 w');
    expect(card('Interlude').querySelector('.kind')?.getAttribute('title')).toBe('Has documents inside');
    expect(card('Arrival').querySelector('.kind')).toBeNull();
  });

  it('moves cards earlier and later, with the ends disabled', () => {
    const { card, titles } = board('Arrival');
    const button = (title: string, way: string) =>
      card(title).querySelector<HTMLButtonElement>(`[aria-label="Move ${title} ${way}"]`)!;
    expect(button('Arrival', 'earlier').disabled).toBe(true);
    expect(button('Departure', 'later').disabled).toBe(true);
    click(button('Arrival', 'later'));
    expect(titles()).toEqual(['Interlude', 'Arrival', 'Departure']);
    click(button('Departure', 'earlier'));
    expect(titles()).toEqual(['Interlude', 'Departure', 'Arrival']);
  });

  it.each([
    ['right', 1000, ['Interlude', 'Departure', 'Arrival']],
    ['left', 0, ['Interlude', 'Arrival', 'Departure']],
  ])('drops the first card on the %s half of the third', (_, clientX, order) => {
    const { card, titles } = board('Arrival');
    const target = card('Departure');
    target.getBoundingClientRect = () => ({ left: 400, width: 200 }) as DOMRect;
    card('Arrival').dispatchEvent(new Event('dragstart'));
    const over = Object.assign(new Event('dragover', { cancelable: true }), { clientX });
    target.dispatchEvent(over);
    flushSync();
    expect(over.defaultPrevented).toBe(true);
    expect(target.classList.contains('over')).toBe(true);
    target.dispatchEvent(Object.assign(new Event('drop', { cancelable: true }), { clientX }));
    flushSync();
    expect(titles()).toEqual(order);
    expect(document.querySelector('.over, .dragging')).toBeNull();
  });

  it('accepts no drop that did not start on one of its cards', () => {
    const { card, titles } = board('Arrival');
    const over = new Event('dragover', { cancelable: true });
    card('Departure').dispatchEvent(over);
    expect(over.defaultPrevented).toBe(false);
    card('Departure').dispatchEvent(new Event('drop', { cancelable: true }));
    expect(titles()).toEqual(['Arrival', 'Interlude', 'Departure']);
  });

  it('stores a cleared title as "Untitled" and the synopsis on every keystroke, spaces kept', () => {
    const { project, card } = board('Arrival');
    enter(card('Arrival').querySelector('.ct'), '   ');
    const node = store.meta!.nodes[project.id('Arrival')];
    expect(node.title).toBe('Untitled');
    expect(card('Untitled').querySelector<HTMLInputElement>('.ct')!.value).toBe('Untitled');
    enter(card('Untitled').querySelector('.syn'), 'They land ', 'input');
    expect(node.synopsis).toBe('They land ');
  });

  it('keeps the board when a folder card is picked, and opens it through onopen', () => {
    const { project, view, card, onopen } = board('Arrival');
    card('Interlude').querySelector<HTMLInputElement>('.ct')!.focus();
    flushSync();
    expect(store.selected).toBe(project.id('Interlude'));
    expect(view.querySelector('h1')?.textContent).toBe('Chapter');
    expect(card('Interlude').classList.contains('sel')).toBe(true);
    click(card('Interlude').querySelector('[aria-label="Open Interlude"]'));
    expect(store.selected).toBe(project.id('Interlude'));
    expect(onopen).toHaveBeenCalledOnce();
  });

  it("adds a card last on a stack's own board and focuses its title with the text selected", () => {
    vi.useFakeTimers();
    const { project, view, titles } = board('Stack');
    click(view.querySelector('li.addcard button'));
    vi.advanceTimersToNextFrame();
    expect(view.querySelector('h1')?.textContent).toBe('Stack');
    expect(titles()).toEqual(['Beat', 'New scene']);
    const field = document.activeElement as HTMLInputElement;
    expect(field.value).toBe('New scene');
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, 'New scene'.length]);
    const added = store.meta!.nodes[store.selected!];
    expect(store.meta!.nodes[project.id('Stack')].children).toEqual([project.id('Beat'), added.id]);
    expect([added.include, added.label, store.renaming]).toEqual([true, 'l3', null]);
  });

  it('adds a card from a Trash board at the end of the Manuscript and follows it there', () => {
    vi.useFakeTimers();
    const { project, view, titles } = board('Trash');
    click(view.querySelector('li.addcard button'));
    vi.advanceTimersToNextFrame();
    expect(view.querySelector('h1')?.textContent).toBe('Manuscript');
    expect(titles().at(-1)).toBe('New scene');
    expect(store.meta!.nodes[project.id('Manuscript')].children.at(-1)).toBe(store.selected);
    expect((document.activeElement as HTMLInputElement).value).toBe('New scene');
  });
});
