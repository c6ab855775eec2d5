import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import {
  deleteSnapshot,
  resetTodayCount,
  restoreSnapshot,
  setCompile,
  setTargets,
  snapshotListCap,
  takeSnapshot,
} from '../../../frontend/core/settings';
import { createLocalBackend } from '../../../frontend/core/storage/local';
import { openProject, startProject, store } from '../../../frontend/core/store.svelte';
import { todayKey } from '../../../frontend/core/model';
import { buildProject, text } from '../fixtures';

let scene: string;

beforeEach(async () => {
  vi.useFakeTimers();
  localStorage.clear();
  const built = buildProject({
    manuscript: [text('Scene', { html: '<p>start</p>', include: true }), text('Other')],
  });
  scene = built.id('Scene');
  if (!store.ready) await openProject();
  await startProject({ meta: built.meta, contents: built.contents });
});

afterEach(async () => {
  await vi.runAllTimersAsync();
  vi.useRealTimers();
});

const listLength = () => JSON.stringify(store.snaps[scene]).length;

it('drops the oldest snapshots once the list passes the cap, never the newest', () => {
  const long = `<p>${'x'.repeat(50000)}</p>`;
  for (let i = 0; i < 5; i++) {
    vi.setSystemTime(1000 + i);
    store.contents[scene] = long;
    takeSnapshot(scene);
  }
  expect(store.snaps[scene].map((snap) => snap.at)).toEqual([1004, 1003, 1002]);
  expect(listLength()).toBeLessThanOrEqual(snapshotListCap);

  store.contents[scene] = `<p>${'y'.repeat(snapshotListCap)}</p>`;
  takeSnapshot(scene, 'huge');
  expect(store.snaps[scene].map((snap) => snap.title)).toEqual(['huge']);
  expect(store.toast).toBe('Snapshot taken');
});

it('restores the oldest snapshot of a full list even when the new snapshot pushes it out', () => {
  const long = `<p>${'x'.repeat(55000)}</p>`;
  store.contents[scene] = '<p>oldest</p>';
  takeSnapshot(scene);
  store.contents[scene] = long;
  takeSnapshot(scene);
  takeSnapshot(scene);
  store.contents[scene] = `<p>${'z'.repeat(70000)}</p>`;
  restoreSnapshot(scene, 2);
  expect(store.contents[scene]).toBe('<p>oldest</p>');
  expect(store.snaps[scene][0].title).toBe('Before restoring');
  expect(store.snaps[scene].some((snap) => snap.html === '<p>oldest</p>')).toBe(false);
  expect(store.toast).toBe('Snapshot restored. The previous text was saved as a snapshot.');
  expect(store.meta!.nodes[scene].words).toBe(1);
});

it('changes nothing when asked to restore a snapshot that does not exist', () => {
  takeSnapshot(scene);
  store.toast = '';
  restoreSnapshot(scene, 5);
  expect([store.snaps[scene].length, store.contents[scene], store.toast]).toEqual([1, '<p>start</p>', '']);
});

it('writes a snapshot list at once, and an emptied one as an empty list that loads as none', async () => {
  takeSnapshot(scene);
  const stored = () => localStorage.getItem(`mirel:proj-main/snap/${scene}`);
  expect(JSON.parse(stored()!).list).toEqual([{ at: Date.now(), title: '', html: '<p>start</p>' }]);
  expect(store.save.state).toBe('saved');

  deleteSnapshot(scene, 0);
  expect(stored()).toBe('{"list":[]}');
  const loaded = await createLocalBackend().loadProject();
  expect(loaded?.snaps).not.toHaveProperty(scene);
});

it('changes only the given targets and compile settings, and saves them with the outline', async () => {
  setTargets({ draft: 500 });
  setCompile({ sceneSep: '⁂' });
  expect(store.meta!.targets).toEqual({ draft: 500, session: 1000, deadline: '' });
  expect(store.meta!.compile).toMatchObject({ format: 'manuscript', sceneSep: '⁂' });
  await vi.advanceTimersByTimeAsync(700);
  expect(JSON.parse(localStorage.getItem('mirel:proj-main')!).targets.draft).toBe(500);
});

it('restarts today’s count from the present manuscript total', () => {
  store.meta!.session = { date: '2001-01-01', start: 0 };
  resetTodayCount();
  expect(store.meta!.session).toEqual({ date: todayKey(), start: 1 });
});
