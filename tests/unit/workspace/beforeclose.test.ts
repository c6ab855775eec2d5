// The page's answer to a close of the desktop window: what is pending is written first, and a failed
// write holds the window back once.
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { novelTemplate } from '../../../frontend/core/templates';

/** A page with a project in browser storage, everything written, and its close hook. */
async function openedPage() {
  vi.resetModules();
  const store = await import('../../../frontend/core/store.svelte');
  const ops = await import('../../../frontend/core/nodeops');
  const registry = await import('../../../frontend/workspace/editor/registry.svelte');
  const { writeBeforeClose } = await import('../../../frontend/workspace/shell/beforeclose');
  await store.openProject();
  await store.startProject(novelTemplate('Tide', 'Ann'));
  await vi.runAllTimersAsync();
  const scene = store.store.selected!;
  const stored = () => JSON.parse(localStorage.getItem(`mirel:proj-main/doc/${scene}`)!).html;
  // The close runs with the autosave timers still waiting, as a close right after typing does.
  const close = async () => {
    const answer = writeBeforeClose();
    await vi.advanceTimersByTimeAsync(1);
    return answer;
  };
  return { ...store, ...ops, ...registry, scene, stored, close };
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});

afterEach(async () => {
  vi.restoreAllMocks();
  await vi.runAllTimersAsync();
  vi.useRealTimers();
});

it('writes an editor’s pending change and every waiting write before letting the window go', async () => {
  const page = await openedPage();
  page.setContent(page.scene, '<p>The tide came in.</p>');
  const handOver = () => {
    page.setContent(page.scene, '<p>The tide came in, and out.</p>');
    page.releaseEdit(handOver);
  };
  page.holdEdit(handOver);
  expect(await page.close()).toBe(true);
  expect(page.stored()).toBe('<p>The tide came in, and out.</p>');
  expect(page.store.save.state).toBe('saved');
});

it('holds the window back when a write fails, lets the next close go, and writes again what is typed after', async () => {
  const page = await openedPage();
  const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
    throw new Error('Browser storage is full or blocked.');
  });
  page.setContent(page.scene, '<p>Lost at sea?</p>');
  expect(await page.close()).toBe(false);
  expect(page.store.save.state).toBe('error');
  expect(await page.close()).toBe(true);

  setItem.mockRestore();
  page.setContent(page.scene, '<p>Found ashore.</p>');
  expect(await page.close()).toBe(true);
  expect(page.stored()).toBe('<p>Found ashore.</p>');
});
