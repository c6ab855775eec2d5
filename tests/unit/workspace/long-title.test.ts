import { describe, expect, it } from 'vitest';
import { flushSync, type Component } from 'svelte';
import { backupJson } from '../../../frontend/core/backup';
import { store } from '../../../frontend/core/store.svelte';
import BinderPane from '../../../frontend/workspace/binder/BinderPane.svelte';
import Inspector from '../../../frontend/workspace/inspector/Inspector.svelte';
import CardsView from '../../../frontend/workspace/views/CardsView.svelte';
import OutlineView from '../../../frontend/workspace/views/OutlineView.svelte';
import WriteView from '../../../frontend/workspace/views/WriteView.svelte';
import { fieldTitleLength, shownTitle, shownTitleLength } from '../../../frontend/workspace/views/titles';
import { buildProject, folder, text } from '../fixtures';
import { enter, openBuilt, show } from './mounting';

// Titles of hundreds of kilobytes: laid out whole where they are shown, they stop the page for seconds.
const long = 'Long title '.repeat(40_000) + 'end';
const chapter = 'Long chapter '.repeat(80_000);
const project = () =>
  buildProject({ manuscript: [folder(chapter, {}, [text(long, { html: '<p>Short.</p>' })])] });

describe('shownTitle', () => {
  const at = shownTitleLength;
  it.each([
    ['a short title', 'Harbour', 'Harbour'],
    ['a title of just the length shown', 'a'.repeat(at), 'a'.repeat(at)],
    ['a longer one', 'a'.repeat(at + 1), 'a'.repeat(at) + '…'],
    ['one whose cut falls inside a character', 'a'.repeat(at - 1) + '😀b', 'a'.repeat(at - 1) + '…'],
  ])('gives %s as the page shows it', (_, title, shown) => {
    expect(shownTitle(title)).toBe(shown);
  });
});

describe('a very long title', () => {
  it.each([
    ['the Binder rows', BinderPane, chapter, '[data-binder-row] > .title', 2],
    ['the Inspector heading', Inspector, chapter, 'h2.title', 1],
    ['the stack header and section title', WriteView, chapter, '.stackhead h1, .sectitle', 2],
    ['the document title field', WriteView, long, '#doc-title', 1],
    ['the Cards heading and title field', CardsView, chapter, 'h1, input.ct', 2],
    ['the Outline heading and title field', OutlineView, chapter, 'h1, input.ti', 2],
  ] as [string, Component<Record<string, never>>, string, string, number][])(
    'is laid out cut short in %s',
    (_, view, selected, selector, count) => {
      openBuilt(project(), selected);
      const shown = [...show(view, {}).querySelectorAll(selector)].map((element) =>
        element instanceof HTMLInputElement ? element.value : element.textContent!.trim(),
      );
      expect(shown.filter((title) => title.startsWith('Long'))).toHaveLength(count);
      for (const title of shown.filter((title) => title.startsWith('Long')))
        expect([shownTitle(chapter), shownTitle(long)]).toContain(title);
    },
  );

  it('is whole in the title field while it is edited, and stays whole through the edit and a backup', () => {
    const built = project();
    const id = built.id(long);
    openBuilt(built, long);
    const field = show(WriteView, {}).querySelector<HTMLInputElement>('#doc-title')!;
    field.focus();
    flushSync();
    expect(field.value).toBe(long);
    enter(field, field.value + '!');
    field.blur();
    flushSync();
    expect(store.meta!.nodes[id].title).toBe(long + '!');
    expect(field.value).toBe(shownTitle(long + '!'));
    expect(JSON.parse(backupJson()).meta.nodes[id].title).toBe(long + '!');
  });

  it('is never edited in a title field that would cut it short', () => {
    const built = buildProject({ manuscript: [text('Long title '.repeat(50_000))] });
    const id = built.meta.nodes[built.meta.draftId].children[0];
    openBuilt(built, 'Manuscript');
    store.selected = id;
    const title = store.meta!.nodes[id].title;
    expect(title.length).toBeGreaterThan(fieldTitleLength);
    const field = show(WriteView, {}).querySelector<HTMLInputElement>('#doc-title')!;
    field.focus();
    flushSync();
    expect(field.readOnly).toBe(true);
    expect(field.value).toBe(shownTitle(title));
    expect(store.meta!.nodes[id].title).toBe(title);
  });
});
