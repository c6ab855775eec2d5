import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { queueWrite, type WriteChains } from '../../../frontend/core/storage/chain';
import { createCloudBackend, retryOnce } from '../../../frontend/core/storage/cloud';
import { createLocalBackend } from '../../../frontend/core/storage/local';
import { dbError, memoryDatabase } from './storage-fakes';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  localStorage.clear();
});

function deferred() {
  let resolve!: () => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<void>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

it('starts each write to a key after the previous one finished, even a failed one', async () => {
  const chains: WriteChains = new Map();
  const first = deferred();
  const started: string[] = [];
  const failing = queueWrite(chains, 'd/a', () => (started.push('first'), first.promise));
  const second = queueWrite(chains, 'd/a', async () => void started.push('second'));
  const other = queueWrite(chains, 'd/b', async () => void started.push('other'));
  await other;
  expect(started).toEqual(['first', 'other']);

  first.reject(new Error('no'));
  await expect(failing).rejects.toThrow('no');
  await second;
  expect(started).toEqual(['first', 'other', 'second']);
});

it('tries an unavailable database once more after 400 to 1000 ms and keeps the second failure', async () => {
  vi.spyOn(Math, 'random').mockReturnValue(0.5);
  const call = vi
    .fn()
    .mockRejectedValueOnce(dbError('unavailable', 'first'))
    .mockRejectedValueOnce(dbError('unavailable', 'second'));
  const result = retryOnce(call);
  result.catch(() => {});
  await vi.advanceTimersByTimeAsync(699);
  expect(call).toHaveBeenCalledTimes(1);
  await vi.advanceTimersByTimeAsync(1);
  await expect(result).rejects.toThrow('second');
  expect(call).toHaveBeenCalledTimes(2);
});

it.each([['quota_exceeded'], [undefined]])('does not retry a failure with code %s', async (code) => {
  const call = vi.fn().mockRejectedValue(Object.assign(new Error('x'), { code }));
  await expect(retryOnce(call)).rejects.toThrow('x');
  expect(call).toHaveBeenCalledTimes(1);
});

it('fails a whole load when the database stays unavailable', async () => {
  const cloud = memoryDatabase();
  cloud.failNext(dbError('unavailable'), dbError('unavailable', 'offline'));
  const loading = createCloudBackend(cloud.db, 'u1').loadProject();
  loading.catch(() => {});
  await vi.advanceTimersByTimeAsync(1000);
  await expect(loading).rejects.toMatchObject({ code: 'unavailable', message: 'offline' });
});

it('loads copies the store may change without touching the database', async () => {
  const cloud = memoryDatabase();
  const backend = createCloudBackend(cloud.db, 'u1');
  await backend.saveMeta({ nodes: {}, top: [] } as never);
  await backend.saveSnaps('a', [{ at: 1, title: '', html: '' }]);
  const loaded = await backend.loadProject();
  loaded!.meta.top.push('x');
  loaded!.snaps!.a.pop();
  expect(cloud.stored.get('data/users/u1/proj-main')).toEqual({ nodes: {}, top: [] });
  expect(cloud.stored.get('data/users/u1/proj-main/snaps/a')).toEqual({
    list: [{ at: 1, title: '', html: '' }],
  });
});

it('rejects a browser-storage write when storage is full and keeps the stored text', async () => {
  const backend = createLocalBackend();
  await backend.saveContent('a', '<p>old</p>');
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
    throw new DOMException('full', 'QuotaExceededError');
  });
  await expect(backend.saveContent('a', '<p>new</p>')).rejects.toThrow('Browser storage is full or blocked.');
  vi.restoreAllMocks();
  expect(localStorage.getItem('mirel:proj-main/doc/a')).toBe('{"html":"<p>old</p>"}');
});
