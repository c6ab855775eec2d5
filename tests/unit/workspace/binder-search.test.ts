import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync } from 'svelte';
import { htmlToText } from '../../../frontend/core/convert';
import { setContent, updateNode } from '../../../frontend/core/nodeops';
import { store } from '../../../frontend/core/store.svelte';
import BinderPane from '../../../frontend/workspace/binder/BinderPane.svelte';
import {
  searchIndex,
  searchQuery,
  searchResults,
  searchResultLimit,
  warmSearchIndex,
} from '../../../frontend/workspace/binder/search';
import { buildProject, folder, text } from '../fixtures';
import { enter, openBuilt, show } from './mounting';

// Counted, so that the tests can tell when document texts are parsed.
vi.mock('../../../frontend/core/convert', async (original) => {
  const convert = await original<typeof import('../../../frontend/core/convert')>();
  return { ...convert, htmlToText: vi.fn(convert.htmlToText) };
});
const parsed = vi.mocked(htmlToText);

function search(project: ReturnType<typeof buildProject>, query: string) {
  return searchResults(searchIndex(project.meta, project.contents), searchQuery(query));
}

function titles(results: ReturnType<typeof searchResults>) {
  return results?.map((result) => result.n.title);
}

describe('searchResults', () => {
  const project = buildProject({
    manuscript: [
      folder('Part One', {}, [
        text('The Harbour', { synopsis: 'Arrival at dawn.', html: '<p>Ships rocked in the fog.</p>' }),
        text('Lighthouse', { html: '<p>The keeper lit the <strong>lamp</strong> at dusk.</p>' }),
      ]),
    ],
    research: [text('Tides', { notes: 'Spring tides near the harbour.', synopsis: '' })],
    trash: [text('Old opening', { html: '<p>A fog rolled in.</p>' })],
    top: [text('Loose page', { html: '<p>fog</p>' })],
  });

  it.each(['', '   ', '\n\t'])('makes no query of %j', (query) => {
    expect(searchQuery(query)).toBe('');
  });

  it('finds titles, texts, synopses and notes case-insensitively, in node-table order, skipping the roots', () => {
    expect(titles(search(project, 'HARBOUR'))).toEqual(['The Harbour', 'Tides']);
    expect(titles(search(project, 'fog'))).toEqual(['The Harbour', 'Old opening', 'Loose page']);
    expect(search(project, 'manuscript')).toEqual([]);
  });

  it('shows the synopsis for a title hit, even when the text holds the query too', () => {
    const [hit] = search(project, 'harbour')!;
    expect(hit).toMatchObject({ snippet: 'Arrival at dawn.', where: 'Manuscript › Part One' });
  });

  it('shows an empty snippet for a notes hit without synopsis, and no path at the top level', () => {
    expect(search(project, 'spring tides')![0]).toMatchObject({ snippet: '', where: 'Research' });
    expect(search(project, 'fog')![2]).toMatchObject({ where: '', snippet: 'fog…' });
  });

  it('lists items in the Trash with their path', () => {
    expect(search(project, 'rolled')![0]).toMatchObject({ where: 'Trash', snippet: 'A fog rolled in.…' });
  });

  it('counts a document only where the query meets both its markup and its plain text', () => {
    expect(search(project, 'strong')).toEqual([]);
    expect(search(project, 'the lamp')).toEqual([]);
    expect(titles(search(project, 'lamp'))).toEqual(['Lighthouse']);
  });

  it('falls back to the notes when the query meets only the markup', () => {
    const tagged = buildProject({
      manuscript: [
        text('Scene', { html: '<p>plain <em>words</em></p>', notes: 'em dash here', synopsis: 'S.' }),
      ],
    });
    expect(search(tagged, 'em')![0].snippet).toBe('S.');
  });

  it('cuts a window of 30 characters before and 50 after the match, with ellipses', () => {
    const early = 'abcdefghij' + 'MATCH' + 'x'.repeat(80);
    const late = 'y'.repeat(100) + 'MATCH' + 'z'.repeat(80);
    const built = buildProject({
      manuscript: [text('Early', { html: `<p>${early}</p>` }), text('Late', { html: `<p>${late}</p>` })],
    });
    const [first, second] = search(built, 'match')!;
    expect(first.snippet).toBe('abcdefghijMATCH' + 'x'.repeat(50) + '…');
    expect(second.snippet).toBe('…' + 'y'.repeat(30) + 'MATCH' + 'z'.repeat(50) + '…');
  });

  it('joins paragraphs near a match with one space', () => {
    const built = buildProject({
      manuscript: [text('Two', { html: '<p>Part ends.</p><p>Second&nbsp; holds the key.</p>' })],
    });
    expect(search(built, 'key')![0].snippet).toBe('Part ends. Second holds the key.…');
  });

  it('lists at most 80 matches', () => {
    const many = buildProject({
      manuscript: Array.from({ length: 90 }, (_, i) => text(`Note ${i}`)),
    });
    const results = search(many, 'note')!;
    expect(results).toHaveLength(searchResultLimit);
    expect(results[79].n.title).toBe('Note 79');
  });
});

describe('warmSearchIndex', () => {
  const texts = () =>
    buildProject({
      manuscript: [
        text('One', { html: '<p>Fog at dawn.</p>' }),
        text('Two', { html: '<p>Fog at noon.</p>' }),
      ],
    });

  beforeEach(() => {
    vi.useFakeTimers();
    parsed.mockClear();
  });
  afterEach(() => vi.useRealTimers());

  it('parses the texts after the moment it starts, so that a later key parses none', () => {
    const project = texts();
    const index = searchIndex(project.meta, project.contents);
    warmSearchIndex(index);
    expect(parsed).not.toHaveBeenCalled();
    vi.runAllTimers();
    expect(parsed).toHaveBeenCalledTimes(2);
    expect(searchResults(index, 'fog')?.map((result) => result.snippet)).toEqual([
      'Fog at dawn.…',
      'Fog at noon.…',
    ]);
    expect(parsed).toHaveBeenCalledTimes(2);
  });

  it('parses nothing once stopped', () => {
    const project = texts();
    const stop = warmSearchIndex(searchIndex(project.meta, project.contents));
    stop();
    vi.runAllTimers();
    expect(parsed).not.toHaveBeenCalled();
  });
});

describe('the Binder pane', () => {
  let built: ReturnType<typeof buildProject>;
  let pane: HTMLElement;

  beforeEach(() => {
    store.search = '';
    built = buildProject({
      manuscript: [
        folder('Part One', {}, [
          text('Quay', { html: '<p>Boats at the quay.</p>' }),
          text('Market', { html: '<p>Fish for sale.</p>' }),
        ]),
      ],
    });
    openBuilt(built, 'Quay');
    pane = show(BinderPane, {});
  });

  const field = () => pane.querySelector('#binder-search');
  const listed = () => [...pane.querySelectorAll('.res .rt')].map((title) => title.textContent);

  it('shows the tree for a query of only spaces and the results for any other', () => {
    enter(field(), '   ', 'input');
    expect(pane.querySelector('.results')).toBeNull();
    expect(pane.querySelector('.tree')).not.toBeNull();
    enter(field(), ' BOATS ', 'input');
    expect(pane.querySelector('.tree')?.classList.contains('away')).toBe(true);
    expect(listed()).toEqual(['Quay']);
    expect(pane.querySelector('.rc')?.textContent).toBe('1 match');
  });

  it('reads the texts ahead while the field has the focus', () => {
    vi.useFakeTimers();
    try {
      field()!.dispatchEvent(new FocusEvent('focus'));
      flushSync();
      parsed.mockClear();
      vi.runAllTimers();
      expect(parsed).toHaveBeenCalledWith('<p>Fish for sale.</p>');
      field()!.dispatchEvent(new FocusEvent('blur'));
      flushSync();
      setContent(built.id('Quay'), '<p>Boats at the old quay.</p>');
      field()!.dispatchEvent(new FocusEvent('focus'));
      flushSync();
      field()!.dispatchEvent(new FocusEvent('blur'));
      flushSync();
      parsed.mockClear();
      vi.runAllTimers();
      expect(parsed).not.toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });

  it('puts a document made while results show under renaming, its field shown and focused once the query is cleared', async () => {
    enter(field(), 'boats', 'input');
    (field() as HTMLInputElement).focus();
    [...pane.querySelectorAll<HTMLButtonElement>('.foot button')]
      .find((button) => button.textContent === 'Document')!
      .click();
    flushSync();
    await Promise.resolve();
    expect(store.renaming).not.toBeNull();
    expect(pane.querySelector('.rename')).toBeNull();
    expect(document.activeElement).toBe(field());
    enter(field(), '', 'input');
    flushSync();
    await Promise.resolve();
    const rename = pane.querySelector<HTMLInputElement>('.rename')!;
    expect(document.activeElement).toBe(rename);
    expect([rename.value, rename.selectionStart, rename.selectionEnd]).toEqual(['Untitled', 0, 8]);
    enter(rename, 'Harbour', 'input');
    rename.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    flushSync();
    expect(store.search).toBe('');
    expect(store.meta!.nodes[store.selected!].title).toBe('Harbour');
  });

  it('works the list out again when a text, title or note changes while a query is entered', () => {
    enter(field(), 'fish', 'input');
    expect(listed()).toEqual(['Market']);
    setContent(built.id('Quay'), '<p>Fish boats at the quay.</p>');
    flushSync();
    expect(listed()).toEqual(['Quay', 'Market']);
    expect(pane.querySelector('.res .rs')?.textContent).toBe('Fish boats at the quay.…');
    setContent(built.id('Market'), '<p>Bread for sale.</p>');
    updateNode(built.id('Part One'), { title: 'Fishing' });
    flushSync();
    expect(listed()).toEqual(['Fishing', 'Quay']);
    expect(pane.querySelectorAll('.res .rw')[1]?.textContent).toBe('Manuscript › Fishing');
    updateNode(built.id('Market'), { notes: 'Ask about the fish.' });
    flushSync();
    expect(listed()).toEqual(['Fishing', 'Quay', 'Market']);
  });
});
