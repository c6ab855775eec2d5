import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync } from 'svelte';
import { openProject, startProject, store } from '../../../frontend/core/store.svelte';
import { isLong } from '../../../frontend/workspace/editor/parts';
import { flushEditors, getActiveEditor } from '../../../frontend/workspace/editor/registry.svelte';
import WriteView from '../../../frontend/workspace/views/WriteView.svelte';
import { editorHtml } from '../editorhtml';
import { buildProject, text } from '../fixtures';
import { show } from './mounting';

const project = () =>
  buildProject({
    manuscript: [text('Alpha', { html: '<p>First text.</p>' }), text('Beta', { html: '<p>Second.</p>' })],
  });

/** Open a project of the writer's own on the document, shown in a Write view with its editor focused. */
async function writing(built = project(), title = 'Alpha') {
  await startProject({ meta: built.meta, contents: built.contents });
  store.selected = built.id(title);
  show(WriteView, {});
  // The editor is built after the frame that first shows the text.
  await vi.runAllTimersAsync();
  getActiveEditor()!.commands.focus('end', { scrollIntoView: false });
  await vi.runAllTimersAsync();
  return built;
}

/** Type at the caret of the active editor, as keys would. */
function type(words: string): void {
  const { view } = getActiveEditor()!;
  view.dispatch(view.state.tr.insertText(words));
}

beforeEach(async () => {
  vi.useFakeTimers();
  localStorage.clear();
  await openProject();
});

afterEach(async () => {
  await vi.runAllTimersAsync();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('an editor taken down with a change pending', () => {
  // Blink and WebKit blur a focused element while it is being removed, in the middle of the page's
  // rebuild, where the store refuses writes; the test document does not, so it is made to here.
  beforeEach(() => {
    const remove = Element.prototype.remove;
    vi.spyOn(Element.prototype, 'remove').mockImplementation(function (this: Element) {
      const focused = document.activeElement;
      if (focused instanceof HTMLElement && this.contains(focused)) focused.blur();
      remove.call(this);
    });
  });

  it('hands its text to its own document when a change of selection rebuilds the page', async () => {
    const built = await writing();
    const errors: unknown[] = [];
    window.addEventListener('error', (event) => errors.push(event.error));
    type(' the last words');
    store.selected = built.id('Beta');
    flushSync();
    await vi.advanceTimersByTimeAsync(0);
    expect(errors).toEqual([]);
    expect(store.contents[built.id('Alpha')]).toBe('<p>First text. the last words</p>');
    expect(store.contents[built.id('Beta')]).toBe('<p>Second.</p>');
  });

  it.each([true, false])(
    'drops a text typed into a project that has since been replaced (editor focused: %s)',
    async (focused) => {
      const before = await writing();
      if (!focused) getActiveEditor()!.view.dom.blur();
      type(' typed before');
      const after = project();
      await startProject({ meta: after.meta, contents: after.contents });
      flushSync();
      await vi.runAllTimersAsync();
      expect(Object.values(store.contents)).toEqual(['<p>First text.</p>', '<p>Second.</p>']);
      expect(store.contents[before.id('Alpha')]).toBeUndefined();
      expect(JSON.stringify(localStorage)).not.toContain('typed before');
    },
  );
});

describe('a chosen document', () => {
  it('shows its text at once, not editable, and then gets an editor holding that text', async () => {
    const built = project();
    await startProject({ meta: built.meta, contents: built.contents });
    store.selected = built.id('Beta');
    const prose = show(WriteView, {}).querySelector<HTMLElement>('.prose')!;
    expect([prose.getAttribute('contenteditable'), prose.textContent, getActiveEditor()]).toEqual([
      null,
      'Second.',
      null,
    ]);
    await vi.runAllTimersAsync();
    expect(getActiveEditor()?.view.dom).toBe(prose);
    expect([prose.getAttribute('contenteditable'), prose.textContent]).toEqual(['true', 'Second.']);
    type('Now ');
    await vi.runAllTimersAsync();
    expect(store.contents[built.id('Beta')]).toBe('<p>Now Second.</p>');
  });
});

describe('a writer who never pauses', () => {
  it('reaches the store every second and never shows "Saved" while a word is unwritten', async () => {
    const built = await writing();
    const alpha = built.id('Alpha');
    const stored = () => JSON.parse(localStorage.getItem(`mirel:proj-main/doc/${alpha}`)!).html as string;
    const typedAt: number[] = [];
    let words = '';
    // A word every 200 ms for 20 s: never a pause of 300 ms.
    for (let step = 0; step < 100; step++) {
      words += ` w${step}`;
      type(` w${step}`);
      typedAt.push(Date.now());
      await vi.advanceTimersByTimeAsync(200);
      expect(store.save.state).toBe('saving');
      // Everything typed more than 2.5 s ago is in storage.
      const written = stored().match(/w\d+/g)?.length ?? 0;
      const due = typedAt.filter((at) => at <= Date.now() - 2500).length;
      expect(written).toBeGreaterThanOrEqual(due);
    }
    await vi.advanceTimersByTimeAsync(300 + 900);
    expect(stored()).toBe(`<p>First text.${words}</p>`);
    expect(store.save.state).toBe('saved');
  });
});

describe('a very long document', () => {
  // Blocks of every kind, about 4,000 characters of text a chapter, ending with a paragraph.
  const chapter = (n: number) =>
    `<h2>Chapter ${n}</h2>` +
    `<p>${'The tide turned under the pier. '.repeat(40)}</p>`.repeat(3) +
    `<ul><li><p>rope</p></li><li><p>net</p></li></ul><hr><p>${'Gulls <em>cried</em> over the harbour. '.repeat(20)}</p>`;
  const longText = Array.from({ length: 100 }, (_, n) => chapter(n + 1)).join('');
  const blocks = longText.match(/<(?:h2|p|ul|hr)>/g)!.length - 2 * 100;

  beforeEach(() =>
    vi.useFakeTimers({
      toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'Date'],
    }),
  );

  async function opened() {
    const built = buildProject({
      manuscript: [text('Vast', { html: longText }), text('Short', { html: '<p>Two.</p>' })],
    });
    await startProject({ meta: built.meta, contents: built.contents });
    store.selected = built.id('Vast');
    const page = show(WriteView, {});
    await vi.runOnlyPendingTimersAsync();
    return { built, prose: page.querySelector('.prose')!, id: built.id('Vast') };
  }

  it('goes into its editor a part per frame and ends whole, with nothing to save and nothing to undo', async () => {
    const { prose, id } = await opened();
    expect(isLong(longText)).toBe(true);
    expect(prose.childElementCount).toBeLessThan(blocks);
    await vi.runAllTimersAsync();
    const editor = getActiveEditor()!;
    expect(editor.getHTML()).toBe(editorHtml(longText));
    expect(store.contents[id]).toBe(longText);
    expect(editor.can().undo()).toBe(false);
  });

  it('hands over the whole text with what was typed while it was still going in', async () => {
    const { prose, id } = await opened();
    const editor = getActiveEditor()!;
    editor.commands.focus('start', { scrollIntoView: false });
    type('Before it all. ');
    flushEditors();
    expect(prose.childElementCount).toBeLessThan(blocks);
    expect(store.contents[id]).toBe(
      editorHtml('<h2>Before it all. Chapter 1</h2>' + longText.slice('<h2>Chapter 1</h2>'.length)),
    );
    await vi.runAllTimersAsync();
    expect(editor.getHTML()).toBe(store.contents[id]);
  });

  it('stops taking in a text replaced from elsewhere before it was whole', async () => {
    const { id } = await opened();
    store.contents[id] = '<p>A restored snapshot.</p>';
    await vi.runAllTimersAsync();
    expect(getActiveEditor()!.getHTML()).toBe('<p>A restored snapshot.</p>');
  });
});
