import { describe, expect, it } from 'vitest';
import { flushSync } from 'svelte';
import { store } from '../../../frontend/core/store.svelte';
import { moveToTrash } from '../../../frontend/core/nodeops';
import Inspector from '../../../frontend/workspace/inspector/Inspector.svelte';
import { labelColors } from '../../../frontend/workspace/inspector/labels';
import { buildProject, folder, text } from '../fixtures';
import { click, enter, openBuilt, show } from './mounting';

const words = (count: number) => `<p>${'word '.repeat(count)}</p>`;

function inspect(selected: string) {
  const project = buildProject({
    manuscript: [
      folder('Chapter', { keywords: ['storm'] }, [
        text('Arrival', { html: '<p>The ship came in.</p>', label: 'l3', synopsis: 'Landfall' }),
        text('Long scene', { html: words(1500), target: 1000, label: 'gone' }),
      ]),
    ],
  });
  openBuilt(project, selected);
  const view = show(Inspector, {});
  const $ = <E extends Element = HTMLInputElement>(selector: string) => view.querySelector<E>(selector);
  const node = (title: string) => store.meta!.nodes[project.id(title)];
  const tab = (name: string) =>
    click([...view.querySelectorAll('[role="tab"]')].find((b) => b.textContent === name)!);
  return { project, view, $, node, tab };
}

describe('Inspector, Document tab', () => {
  it('shows only the title, the notes and the stamp for a root', () => {
    const { view, $ } = inspect('Manuscript');
    expect($('h2')?.textContent).toBe('Manuscript');
    expect($('#insp-notes')).not.toBeNull();
    expect(view.querySelector('.stamp')?.textContent).toMatch(/^Created .+ · Edited .+$/);
    for (const id of ['insp-syn', 'insp-label', 'insp-status', 'insp-include', 'insp-kw', 'insp-target'])
      expect($(`#${id}`), id).toBeNull();
    expect(view.textContent).not.toContain('Snapshots');
  });

  it('edits a folder without a target or snapshots', () => {
    const { view, $ } = inspect('Chapter');
    expect($('#insp-syn')).not.toBeNull();
    expect($('#insp-target')).toBeNull();
    expect(view.textContent).not.toContain('Take snapshot');
  });

  it('writes synopsis and notes on every input and the selects and check box on change', () => {
    const { $, node } = inspect('Arrival');
    enter($('#insp-syn'), 'Landfall ', 'input');
    enter($('#insp-notes'), 'Check tides', 'input');
    enter($('#insp-status'), 's3');
    enter($('#insp-label'), '');
    click($('#insp-include'));
    expect(node('Arrival')).toMatchObject({
      synopsis: 'Landfall ',
      notes: 'Check tides',
      status: 's3',
      label: null,
      include: false,
    });
  });

  it('selects no label option when the node names a label the project lacks', () => {
    const { $ } = inspect('Long scene');
    const select = $<HTMLSelectElement>('#insp-label')!;
    expect(select.selectedIndex).toBe(-1);
    expect($<HTMLSelectElement>('#insp-status')!.value).toBe('');
  });

  it('shows an item in the Trash with a Restore button above fields that stay editable', () => {
    const { project, view, $, node } = inspect('Arrival');
    moveToTrash(project.id('Arrival'));
    store.selected = project.id('Arrival');
    flushSync();
    expect(view.querySelector('.trash')?.textContent?.trim()).toMatch(/^In Trash\.\s+Restore$/);
    expect($('#insp-syn')!.disabled).toBe(false);
    click(view.querySelector('.trash button'));
    expect(store.meta!.nodes[project.id('Chapter')].children.at(-1)).toBe(node('Arrival').id);
    expect(view.querySelector('.trash')).toBeNull();
  });

  it('adds a keyword on a comma and on Enter, never twice, and removes it by its chip', () => {
    const { $, node } = inspect('Chapter');
    const field = $('#insp-kw')!;
    const type = (value: string, key: string) => {
      enter(field, value, 'input');
      const press = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
      field.dispatchEvent(press);
      flushSync();
      expect(press.defaultPrevented).toBe(true);
      expect(field.value).toBe('');
    };
    type(' harbour ', ',');
    type('storm', 'Enter');
    expect(node('Chapter').keywords).toEqual(['storm', 'harbour']);
    click($('[aria-label="Remove keyword storm"]'));
    expect(node('Chapter').keywords).toEqual(['harbour']);
  });

  it('shows a target of 0 as an empty field with no meter', () => {
    const { view, $ } = inspect('Arrival');
    expect($('#insp-target')!.value).toBe('');
    expect($('#insp-target')!.placeholder).toBe('None');
    expect(view.querySelector('[role="meter"]')).toBeNull();
  });

  it('shows a passed target as a full meter marked done with its figures', () => {
    const { view } = inspect('Long scene');
    const meter = view.querySelector<HTMLElement>('[role="meter"]')!;
    expect(meter.classList.contains('done')).toBe(true);
    expect(meter.getAttribute('aria-valuenow')).toBe('1500');
    expect(meter.querySelector<HTMLElement>('span')!.style.width).toBe('100%');
    expect(meter.nextElementSibling?.textContent?.trim()).toBe('1,500 of 1,000 · 100%');
  });

  it.each(['-5', '', 'abc'])('stores a target entered as %j as 0 and shows the field empty', (entered) => {
    const { $, node } = inspect('Long scene');
    enter($('#insp-target'), entered);
    expect(node('Long scene').target).toBe(0);
    expect($('#insp-target')!.value).toBe('');
  });
});

describe('Inspector, snapshots', () => {
  function withSnapshots() {
    const inspector = inspect('Arrival');
    const take = () => click(inspector.$('.snaps .btn'));
    const rows = () => [...inspector.view.querySelectorAll<HTMLButtonElement>('.snaps .row')];
    return { ...inspector, take, rows };
  }

  it('explains snapshots until there is one, then lists them newest first with their words', () => {
    const { view, project, take, rows } = withSnapshots();
    expect(view.querySelector('.snaps .small')?.textContent).toMatch(
      /^A snapshot saves this document’s text/,
    );
    take();
    store.contents[project.id('Arrival')] = '';
    take();
    expect(rows().map((row) => row.lastElementChild?.textContent)).toEqual(['0 w', '4 w']);
  });

  it('previews an empty text as "(empty)" and keeps the expanded position when a snapshot is taken', () => {
    const { project, take, rows, view } = withSnapshots();
    store.contents[project.id('Arrival')] = '';
    take();
    click(rows()[0]);
    expect(rows()[0].getAttribute('aria-expanded')).toBe('true');
    expect(view.querySelector('.preview')?.textContent).toBe('(empty)');
    store.contents[project.id('Arrival')] = '<p>Second go</p>';
    take();
    expect(rows()[0].getAttribute('aria-expanded')).toBe('true');
    expect(view.querySelector('.preview')?.textContent).toBe('Second go');
    click(rows()[0]);
    expect(view.querySelector('.preview')).toBeNull();
  });

  it('restores a snapshot, keeping the text before it as "Before restoring", and collapses', () => {
    const { project, take, rows, view } = withSnapshots();
    const id = project.id('Arrival');
    take();
    store.contents[id] = '<p>Rewritten</p>';
    click(rows()[0]);
    click(
      [...view.querySelectorAll('.snaps .acts button')].find((b) => b.textContent?.trim() === 'Restore')!,
    );
    expect(store.contents[id]).toBe('<p>The ship came in.</p>');
    expect(store.snaps[id][0]).toMatchObject({ title: 'Before restoring', html: '<p>Rewritten</p>' });
    expect(rows()[0].textContent).toContain('Before restoring');
    expect(view.querySelector('.preview')).toBeNull();
  });

  it('deletes a snapshot without asking', () => {
    const { project, take, rows, view } = withSnapshots();
    take();
    click(rows()[0]);
    click([...view.querySelectorAll('.snaps .acts button')].find((b) => b.textContent?.trim() === 'Delete')!);
    expect(store.snaps[project.id('Arrival')]).toEqual([]);
    expect(rows()).toHaveLength(0);
  });

  it('collapses the expanded row when the selection changes', () => {
    const { project, take, rows } = withSnapshots();
    take();
    click(rows()[0]);
    store.selected = project.id('Long scene');
    flushSync();
    store.selected = project.id('Arrival');
    flushSync();
    expect(rows()[0].getAttribute('aria-expanded')).toBe('false');
  });
});

describe('Inspector, Project tab', () => {
  it('commits a cleared title as "Untitled" and the author trimmed', () => {
    const { $, tab } = inspect('Arrival');
    tab('Project');
    enter($('#proj-title'), '  ');
    enter($('#proj-author'), ' Ada ');
    expect([store.meta!.title, store.meta!.author]).toEqual(['Untitled', 'Ada']);
    expect($('#proj-title')!.value).toBe('Untitled');
  });

  it.each(['-200', 'abc'])('stores a manuscript target entered as %j as 0', (entered) => {
    const { $, tab } = inspect('Arrival');
    tab('Project');
    enter($('#t-draft'), entered);
    expect(store.meta!.targets.draft).toBe(0);
    expect($('#t-draft')!.value).toBe('0');
  });

  it('shows the daily pace only while a deadline is set', () => {
    const { view, $, tab } = inspect('Arrival');
    tab('Project');
    enter($('#t-session'), '500');
    expect(store.meta!.targets.session).toBe(500);
    expect(view.textContent).not.toContain('words to go');
    enter($('#t-draft'), '2504');
    enter($('#t-deadline'), '2000-01-01');
    expect(store.meta!.targets.deadline).toBe('2000-01-01');
    const line = [...view.querySelectorAll('p.small')].find((p) => p.textContent?.includes('words to go'));
    expect(line?.textContent?.replace(/\s+/g, ' ')).toBe(
      '1,000 words to go. That’s about 1,000 a day for 1 day.',
    );
  });

  it("counts today's words and restarts the count on reset", () => {
    const { view, tab } = inspect('Arrival');
    tab('Project');
    store.meta!.session = { date: store.meta!.session!.date, start: 0 };
    flushSync();
    const today = () => [...view.querySelectorAll('p.small')].find((p) => p.textContent?.includes('Today'))!;
    expect(today().textContent?.replace(/\s+/g, ' ').trim()).toBe(
      'Today you’ve written 1,504 words. Reset today’s count',
    );
    click(today().querySelector('button'));
    expect(today().textContent).toContain('written 0 words');
  });

  it('adds labels in the colour cycle, naming a cleared name "Label"', () => {
    const { view, tab } = inspect('Arrival');
    tab('Project');
    const add = [...view.querySelectorAll('button')].find((b) => b.textContent?.trim() === 'Add label')!;
    while (store.meta!.labels.length < 8) click(add);
    expect(store.meta!.labels.at(-2)!.color).toBe(labelColors[6]);
    expect(store.meta!.labels.at(-1)).toMatchObject({ name: 'New label', color: labelColors[0] });
    const names = view.querySelectorAll<HTMLInputElement>('[aria-label="Label name"]');
    enter(names[0], ' ');
    expect(store.meta!.labels[0].name).toBe('Label');
    expect(names[0].value).toBe('Label');
    enter(view.querySelector('[aria-label="Color for Label"]'), '#123456');
    expect(store.meta!.labels[0].color).toBe('#123456');
  });

  it('removes a label from the list and from every node that carried it, leaving their edit times', () => {
    const { view, node, tab } = inspect('Arrival');
    const modified = node('Arrival').modified;
    tab('Project');
    click(view.querySelector('[aria-label="Remove label Scene"]'));
    expect(store.meta!.labels.map((label) => label.id)).not.toContain('l3');
    expect(node('Arrival').label).toBeNull();
    expect(node('Arrival').modified).toBe(modified);
  });

  it('shows Document again when it is created anew', () => {
    const first = inspect('Arrival');
    first.tab('Project');
    expect(first.$('#proj-title')).not.toBeNull();
    const again = show(Inspector, {});
    expect(again.querySelector('[aria-selected="true"]')?.textContent).toBe('Document');
    expect(again.querySelector('#insp-syn')).not.toBeNull();
  });
});
