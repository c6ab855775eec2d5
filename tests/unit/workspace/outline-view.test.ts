import { describe, expect, it, vi } from 'vitest';
import { flushSync } from 'svelte';
import { store } from '../../../frontend/core/store.svelte';
import OutlineView from '../../../frontend/workspace/views/OutlineView.svelte';
import { buildProject, folder, text } from '../fixtures';
import { click, enter, openBuilt, show } from './mounting';

function outline(selected: string, onopen = vi.fn()) {
  const project = buildProject({
    manuscript: [
      folder('Part One', {}, [
        folder('Chapter', {}, [
          text('Arrival', { html: '<p>One two three</p>', label: 'l3', status: 's2' }),
          text('Cut scene', { html: '<p>four five</p>', include: false }),
        ]),
        text('Stack', { html: '<p>six</p>' }, [text('Beat', { html: '<p>seven eight</p>' })]),
      ]),
      folder('Lonely', {}, [text('Only child')]),
    ],
    top: [text('Loose page')],
  });
  openBuilt(project, selected);
  const view = show(OutlineView, { onopen });
  const rows = () => [...view.querySelectorAll<HTMLTableRowElement>('tbody tr')];
  const row = (title: string) =>
    rows().find((tr) => tr.querySelector<HTMLInputElement>('.ti')!.value === title)!;
  return { project, view, rows, row, onopen };
}

const cellText = (tr: HTMLTableRowElement, index: number) => tr.cells[index].textContent?.trim();

describe('OutlineView', () => {
  it('asks for a folder when a text outside every folder is selected', () => {
    expect(outline('Loose page').view.querySelector('p.none')?.textContent).toBe(
      'Select a folder in the Binder to outline it.',
    );
  });

  it('lists every descendant at its depth, fully expanded, with the total of every text below', () => {
    const { view, rows } = outline('Part One');
    const listed = rows().map((tr) => [
      tr.querySelector<HTMLInputElement>('.ti')!.value,
      tr.cells[0].style.getPropertyValue('--d'),
    ]);
    expect(listed).toEqual([
      ['Chapter', '0'],
      ['Arrival', '1'],
      ['Cut scene', '1'],
      ['Stack', '0'],
      ['Beat', '1'],
    ]);
    expect(view.querySelector('.oh .num')?.textContent).toBe('5 items · 8 words');
  });

  it('never makes the item count singular', () => {
    expect(outline('Only child').view.querySelector('.oh .num')?.textContent).toBe('1 items · 0 words');
  });

  it('counts a container with everything below it and a text by its own words, included or not', () => {
    const { row } = outline('Part One');
    expect(cellText(row('Chapter'), 3)).toBe('5');
    expect(cellText(row('Stack'), 3)).toBe('3');
    expect(cellText(row('Cut scene'), 3)).toBe('2');
    expect(row('Chapter').classList.contains('folder')).toBe(true);
    expect(
      row('Cut scene').querySelector<HTMLInputElement>('[aria-label="Include Cut scene in compile"]')!
        .checked,
    ).toBe(false);
  });

  it('selects a picked sub-folder without re-rooting, and opens a row through onopen', () => {
    const { project, view, row, onopen } = outline('Part One');
    click(row('Chapter'));
    expect(store.selected).toBe(project.id('Chapter'));
    expect(view.querySelector('h1')?.textContent).toBe('Part One');
    expect(row('Chapter').classList.contains('sel')).toBe(true);
    click(row('Stack').querySelector('[aria-label="Open Stack"]'));
    expect(store.selected).toBe(project.id('Stack'));
    expect(onopen).toHaveBeenCalledOnce();
  });

  it('re-roots on a selection made elsewhere', () => {
    const { project, view } = outline('Part One');
    store.selected = project.id('Beat');
    flushSync();
    expect(view.querySelector('h1')?.textContent).toBe('Stack');
  });

  it('edits label, status and the book flag in place; "—" clears to null and removes the dot', () => {
    const { project, row } = outline('Part One');
    const arrival = store.meta!.nodes[project.id('Arrival')];
    expect(row('Arrival').querySelector('.dot')).not.toBeNull();
    enter(row('Arrival').querySelector('[aria-label="Label for Arrival"]'), '');
    expect(arrival.label).toBeNull();
    expect(row('Arrival').querySelector('.dot')).toBeNull();
    enter(row('Arrival').querySelector('[aria-label="Status for Arrival"]'), 's4');
    expect(arrival.status).toBe('s4');
    const include = row('Arrival').querySelector<HTMLInputElement>('[type="checkbox"]')!;
    include.click();
    flushSync();
    expect(arrival.include).toBe(false);
  });

  it('offers "—" and the project\'s labels and statuses, showing each node\'s and following changes made elsewhere', () => {
    const { project, row } = outline('Part One');
    const label = () => row('Arrival').querySelector<HTMLSelectElement>('[aria-label="Label for Arrival"]')!;
    const status = row('Arrival').querySelector<HTMLSelectElement>('[aria-label="Status for Arrival"]')!;
    expect([...label().options].map((option) => [option.value, option.text])).toEqual([
      ['', '—'],
      ...store.meta!.labels.map((entry) => [entry.id, entry.name]),
    ]);
    expect([...status.options].map((option) => option.value)).toEqual(['', 's1', 's2', 's3', 's4', 's5']);
    expect([label().value, status.value]).toEqual(['l3', 's2']);
    expect(
      row('Cut scene').querySelector<HTMLSelectElement>('[aria-label="Label for Cut scene"]')!.value,
    ).toBe('');

    store.meta!.nodes[project.id('Arrival')].label = 'l1';
    store.meta!.labels = [...store.meta!.labels, { id: 'l9', name: 'Flashback', color: '#6b8e3a' }];
    flushSync();
    expect(label().options).toHaveLength(7);
    expect(label().options[6].text).toBe('Flashback');
    expect(label().value).toBe('l1');
  });

  it('shows "—" again when a label is cleared elsewhere, and a label set elsewhere', () => {
    const { project, row } = outline('Part One');
    const label = (title: string) =>
      row(title).querySelector<HTMLSelectElement>(`[aria-label="Label for ${title}"]`)!;
    store.meta!.nodes[project.id('Arrival')].label = null;
    store.meta!.nodes[project.id('Cut scene')].label = 'l2';
    flushSync();
    expect([label('Arrival').value, label('Arrival').selectedIndex]).toEqual(['', 0]);
    expect(label('Cut scene').value).toBe('l2');
  });

  it('stores a cleared title as "Untitled" and each synopsis keystroke untrimmed', () => {
    const { project, row } = outline('Part One');
    const arrival = store.meta!.nodes[project.id('Arrival')];
    enter(row('Arrival').querySelector('.ti'), '');
    expect(arrival.title).toBe('Untitled');
    expect(row('Untitled').querySelector<HTMLInputElement>('.ti')!.value).toBe('Untitled');
    enter(row('Untitled').querySelector('.syn'), ' at dawn ', 'input');
    expect(arrival.synopsis).toBe(' at dawn ');
  });

  it('hides every synopsis field while "Show synopses" is off and brings back the stored text', () => {
    const { project, view } = outline('Part One');
    store.meta!.nodes[project.id('Beat')].synopsis = 'A beat';
    const toggle = view.querySelector<HTMLInputElement>('.tg input')!;
    click(toggle);
    expect(view.querySelectorAll('.syn')).toHaveLength(0);
    click(toggle);
    expect(view.querySelectorAll('.syn')).toHaveLength(5);
    expect(view.querySelector<HTMLTextAreaElement>('[aria-label="Synopsis for Beat"]')!.value).toBe('A beat');
  });
});
