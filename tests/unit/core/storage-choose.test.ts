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
  ['the desktop folder in the desktop host', () => desktop(false), 'disk', false],
  [
    'the embedding host when the desktop folder fails',
    () => (desktop(true), ((window as TestWindow).claude = embeddingHost(db, 'u1'))),
    'cloud',
    true,
  ],
  ['browser storage when the desktop folder fails', () => desktop(true), 'local', true],
  [
    'the embedding host when it offers a database and a user',
    () => ((window as TestWindow).claude = embeddingHost(db, 'u1')),
    'cloud',
    false,
  ],
  [
    'browser storage when the user id is empty',
    () => ((window as TestWindow).claude = embeddingHost(db, '')),
    'local',
    false,
  ],
  ['browser storage when use throws', () => ((window as TestWindow).claude = throwingHost), 'local', false],
  ['browser storage in a plain browser', () => {}, 'local', false],
])('chooses %s', async (_, setUp, kind, reported) => {
  const console = vi.spyOn(globalThis.console, 'error').mockImplementation(() => {});
  setUp();
  expect((await chooseBackend()).kind).toBe(kind);
  expect(console.mock.calls.map((call) => call[0])).toEqual(
    reported ? ['Could not open the project folder; using browser storage.'] : [],
  );
});

it('looks for the desktop bridge at the moment of the call', () => {
  expect(isDesktopShell()).toBe(false);
  window.__tessalineHost = { invoke: async () => null };
  expect(isDesktopShell()).toBe(true);
});
