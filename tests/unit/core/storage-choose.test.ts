import { afterEach, expect, it, vi } from 'vitest';
import { chooseBackend, isDesktopShell } from '../../../frontend/core/storage/choose';
import { embeddingHost, memoryDatabase, memoryFileService } from './storage-fakes';

const host = vi.hoisted(() => ({ files: null as unknown }));
vi.mock('../../../frontend/core/host/desktop', () => ({ loadFileService: async () => host.files }));

type TestWindow = Window & { claude?: unknown };

afterEach(() => {
  delete window.__tessalineHost;
  delete (window as TestWindow).claude;
  vi.restoreAllMocks();
});

function desktop(folderFails: boolean) {
  const disk = memoryFileService();
  if (folderFails) disk.fail('mkdir', 'projects/main/docs');
  host.files = disk.fs;
  window.__tessalineHost = { invoke: async () => null };
}

const db = memoryDatabase().db;
const throwingHost = {
  use() {
    throw new Error('no');
  },
};

it.each([
  ['the desktop folder in the desktop host', () => desktop(false), 'disk'],
  [
    'the desktop folder even when it cannot be used, over an embedding host',
    () => (desktop(true), ((window as TestWindow).claude = embeddingHost(db, 'u1'))),
    'disk',
  ],
  [
    'the embedding host when it offers a database and a user',
    () => ((window as TestWindow).claude = embeddingHost(db, 'u1')),
    'cloud',
  ],
  [
    'browser storage when the user id is empty',
    () => ((window as TestWindow).claude = embeddingHost(db, '')),
    'local',
  ],
  ['browser storage when use throws', () => ((window as TestWindow).claude = throwingHost), 'local'],
  ['browser storage in a plain browser', () => {}, 'local'],
])('chooses %s', async (_, setUp, kind) => {
  setUp();
  expect((await chooseBackend()).kind).toBe(kind);
});

it('looks for the desktop bridge at the moment of the call', () => {
  expect(isDesktopShell()).toBe(false);
  window.__tessalineHost = { invoke: async () => null };
  expect(isDesktopShell()).toBe(true);
});
