import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { flushSync } from 'svelte';
import { installProject, readAllTexts, store } from '../../../frontend/core/store.svelte';
import BinderPane from '../../../frontend/workspace/binder/BinderPane.svelte';
import WriteView from '../../../frontend/workspace/views/WriteView.svelte';
import { buildProject, text } from '../fixtures';
import { enter, show } from './mounting';

/** Put a project into the store whose document "Later" storage gives only when `give` is called. */
function openWithLateText() {
  const built = buildProject({
    manuscript: [
      text('Open', { html: '<p>the open scene</p>' }),
      text('Later', { html: '<p>one two three</p>' }),
    ],
  });
  const later = built.id('Later');
  const { [later]: laterHtml, ...first } = built.contents;
  let give = () => {};
  const read = () =>
    new Promise<{ contents: Record<string, string>; snaps: Record<string, never> }>((resolve) => {
      give = () => resolve({ contents: { [later]: laterHtml }, snaps: {} });
    });
  installProject(built.meta, first, {}, { ids: new Set([later]), read, damaged: [] });
  store.hasProject = false;
  return { later, reading: readAllTexts(), give: () => give() };
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(async () => {
  await vi.runAllTimersAsync();
  vi.useRealTimers();
  store.search = '';
});

it('gives a document its editor only once its text is read, so that nothing typed lands on an empty page', async () => {
  const { later, reading, give } = openWithLateText();
  store.selected = later;
  const view = show(WriteView, {});
  expect(view.querySelector('.ProseMirror')).toBeNull();
  give();
  await reading;
  flushSync();
  expect(view.querySelector('.ProseMirror')?.textContent).toBe('one two three');
});

it('shows the results of a search typed before every text is read once they are', async () => {
  const { reading, give } = openWithLateText();
  const pane = show(BinderPane, {});
  enter(pane.querySelector('#binder-search'), 'three', 'input');
  expect(pane.querySelector('.results')).toBeNull();
  give();
  await reading;
  flushSync();
  expect([...pane.querySelectorAll('.results .rt')].map((title) => title.textContent)).toEqual(['Later']);
});

it('keeps the editor of a document read first, with its caret and history, when the others come in', async () => {
  const { reading, give } = openWithLateText();
  const view = show(WriteView, {});
  const shown = view.querySelector('.ProseMirror');
  expect(shown?.textContent).toBe('the open scene');
  give();
  await reading;
  flushSync();
  expect(view.querySelector('.ProseMirror')).toBe(shown);
});
