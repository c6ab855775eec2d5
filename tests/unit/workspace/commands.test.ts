import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installProject, saveNow, store } from '../../../frontend/core/store.svelte';
import { commandList, globalKeydown } from '../../../frontend/workspace/commands/commands';
import FocusMode from '../../../frontend/workspace/commands/FocusMode.svelte';
import { buildProject, folder, text } from '../fixtures';
import { click, show } from './mounting';

vi.mock(import('../../../frontend/core/store.svelte'), async (original) => ({
  ...(await original()),
  saveNow: vi.fn(async () => {}),
}));

const project = buildProject({
  manuscript: [folder('Chapter', {}, [text('Scene', { html: '<p>One</p>' }, [text('Note')])]), text('Loose')],
});

beforeEach(() => {
  installProject(structuredClone(project.meta), { ...project.contents });
  Object.assign(store, { ready: true, view: 'write', compose: false, paletteOpen: false });
  vi.mocked(saveNow).mockClear();
});

/** Press a key on the window's handler; tell whether its default action was cancelled. */
function press(init: KeyboardEventInit): boolean {
  const event = new KeyboardEvent('keydown', { cancelable: true, ...init });
  globalKeydown(event);
  return event.defaultPrevented;
}

describe('global keys', () => {
  it.each([
    { key: 'k', ctrlKey: true },
    { key: 'k', metaKey: true },
    { key: 'K', ctrlKey: true, shiftKey: true },
  ])('toggles the palette with %o', (init) => {
    expect(press(init)).toBe(true);
    expect(store.paletteOpen).toBe(true);
    press(init);
    expect(store.paletteOpen).toBe(false);
  });

  it('saves with mod+S', () => {
    expect(press({ key: 's', metaKey: true })).toBe(true);
    expect(saveNow).toHaveBeenCalledOnce();
  });

  it.each([
    { code: 'Digit1', key: '1', view: 'write' },
    { code: 'Digit2', key: '2', view: 'cards' },
    { code: 'Digit3', key: '3', view: 'outline' },
    { code: 'Digit1', key: '!', shiftKey: true, view: 'write' },
    { code: 'Digit2', key: '™', view: 'cards' },
  ])('shows a view by the physical key: Alt+$code ($key) gives $view', ({ view, ...init }) => {
    store.view = view === 'outline' ? 'write' : 'outline';
    expect(press({ altKey: true, ...init })).toBe(true);
    expect(store.view).toBe(view);
  });

  it.each([{ ctrlKey: true }, { metaKey: true }])('leaves Alt+1 alone while %o is held', (mod) => {
    store.view = 'cards';
    expect(press({ altKey: true, code: 'Digit1', key: '1', ...mod })).toBe(false);
    expect(store.view).toBe('cards');
  });

  it('creates a text with Alt+N and stays in the current view', () => {
    store.view = 'cards';
    const before = Object.keys(store.meta!.nodes).length;
    expect(press({ altKey: true, code: 'KeyN', key: 'ñ' })).toBe(true);
    expect(Object.keys(store.meta!.nodes)).toHaveLength(before + 1);
    expect(store.meta!.nodes[store.selected!].type).toBe('text');
    expect(store.view).toBe('cards');
  });

  it('toggles focus mode with Alt+F and ends it with Escape, whatever the modifiers', () => {
    press({ altKey: true, code: 'KeyF', key: 'ƒ' });
    expect(store.compose).toBe(true);
    press({ altKey: true, code: 'KeyF', key: 'ƒ' });
    expect(store.compose).toBe(false);
    for (const mod of [{}, { altKey: true }, { ctrlKey: true }]) {
      store.compose = true;
      expect(press({ key: 'Escape', ...mod })).toBe(true);
      expect(store.compose).toBe(false);
    }
  });

  it.each([
    { key: 'Escape' },
    { key: 'q', code: 'KeyQ', altKey: true },
    { key: 'b', ctrlKey: true },
    { key: 'a' },
  ])('leaves %o to its target', (init) => {
    expect(press(init)).toBe(false);
    expect([store.compose, store.paletteOpen, store.view]).toEqual([false, false, 'write']);
  });

  it('ignores every key until the store is ready', () => {
    store.ready = false;
    expect(press({ key: 'k', ctrlKey: true })).toBe(false);
    expect(press({ altKey: true, code: 'KeyF', key: 'f' })).toBe(false);
    expect([store.paletteOpen, store.compose]).toEqual([false, false]);
  });
});

describe('command list', () => {
  const command = (title: string) => commandList().find((entry) => entry.title === title)!;

  it('switches to the Write view after creating a document, unlike Alt+N', () => {
    store.view = 'outline';
    command('New document').run();
    expect(store.view).toBe('write');
    expect(store.renaming).toBe(store.selected);
  });

  it('only turns focus mode on', () => {
    store.compose = true;
    command('Focus mode').run();
    expect(store.compose).toBe(true);
  });

  it.each([
    ['Chapter', true],
    ['Manuscript', true],
    ['Scene', false],
    ['Loose', false],
  ])('offers a snapshot of %s: hidden is %s', (title, hidden) => {
    store.selected = project.id(title);
    expect(command('Take snapshot of this document').hidden!()).toBe(hidden);
  });

  it('hides the snapshot command while nothing is selected', () => {
    store.selected = null;
    expect(command('Take snapshot of this document').hidden!()).toBe(true);
  });
});

describe('focus bar', () => {
  it.each([
    ['Chapter', '0 words · 3 today'],
    ['Scene', '1 words · 3 today'],
    ['Loose', '2 words · 3 today'],
  ])('counts the words of %s itself, not of the page shown below: %s', (title, count) => {
    store.meta!.nodes[project.id('Loose')].words = 2;
    store.meta!.session!.start = 0;
    store.selected = project.id(title);
    const layer = show(FocusMode, {});
    expect(layer.querySelector('.cw')?.textContent).toBe(count);
  });

  it('ends focus mode with its Exit button', () => {
    store.compose = true;
    const layer = show(FocusMode, {});
    const exit = [...layer.querySelectorAll('button')].find((button) =>
      button.textContent?.startsWith('Exit'),
    );
    click(exit ?? null);
    expect(store.compose).toBe(false);
  });
});
