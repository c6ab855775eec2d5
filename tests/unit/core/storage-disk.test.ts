import { expect, it } from 'vitest';
import { openDiskBackend } from '../../../frontend/core/storage/disk';
import type { ProjectMeta } from '../../../frontend/core/types';
import { memoryFileService } from './storage-fakes';

const doc = 'projects/main/docs/a.json';

it('makes the docs folder and then the snaps folder when it loads', async () => {
  const disk = memoryFileService();
  await (await openDiskBackend(disk.fs)).loadProject();
  expect(disk.log.slice(0, 2)).toEqual(['mkdir projects/main/docs', 'mkdir projects/main/snaps']);
});

it('fails to load, saying the folder cannot be used, when a project folder cannot be made', async () => {
  const disk = memoryFileService();
  disk.fail('mkdir', 'projects/main/docs');
  const backend = await openDiskBackend(disk.fs);
  await expect(backend.loadProject()).rejects.toThrow(
    'The project folder cannot be used. mkdir failed: projects/main/docs',
  );
  expect(disk.log).toEqual(['mkdir projects/main/docs']);
});

it('writes one file strictly in the order issued, through a temporary file, and removes it last', async () => {
  const disk = memoryFileService();
  const backend = await openDiskBackend(disk.fs);
  disk.log.length = 0;
  const writes = [backend.saveContent('a', '<p>one</p>'), backend.saveContent('a', '<p>two</p>')];
  await Promise.all(writes);
  expect(disk.files.get(doc)).toBe('{"html":"<p>two</p>"}');

  const later = [backend.saveContent('a', '<p>three</p>'), backend.deleteContent('a')];
  await Promise.all(later);
  expect(disk.log.filter((entry) => entry.includes('docs/a'))).toEqual([
    `write ${doc}.tmp`,
    `rename ${doc}.tmp`,
    `write ${doc}.tmp`,
    `rename ${doc}.tmp`,
    `write ${doc}.tmp`,
    `rename ${doc}.tmp`,
    `exists ${doc}`,
    `remove ${doc}`,
  ]);
  expect(disk.files.has(doc)).toBe(false);
});

it('keeps the old file whole when the temporary write fails, and still runs the next save', async () => {
  const disk = memoryFileService();
  const backend = await openDiskBackend(disk.fs);
  await backend.saveContent('a', '<p>old</p>');
  disk.fail('write', `${doc}.tmp`);
  await expect(backend.saveContent('a', '<p>lost</p>')).rejects.toThrow(`write failed: ${doc}.tmp`);
  expect(disk.files.get(doc)).toBe('{"html":"<p>old</p>"}');
  expect(disk.log.filter((entry) => entry === `rename ${doc}.tmp`)).toHaveLength(1);

  await backend.saveContent('a', '<p>kept</p>');
  expect(disk.files.get(doc)).toBe('{"html":"<p>kept</p>"}');
});

it('leaves out a document whose file cannot be read and loads the others', async () => {
  const disk = memoryFileService();
  disk.files.set('projects/main/project.json', JSON.stringify({ nodes: { a: {}, b: {} } }));
  disk.files.set(doc, '{"html":"<p>a</p>"}');
  disk.files.set('projects/main/docs/b.json', '<p>b</p>');
  const loaded = await (await openDiskBackend(disk.fs)).loadProject();
  expect(loaded?.contents).toEqual({ a: '<p>a</p>' });
});

it('fails a whole write only once every file of it is written or refused, and moves nothing into place', async () => {
  const disk = memoryFileService();
  const backend = await openDiskBackend(disk.fs);
  // Enough documents that the write goes to the host in several calls side by side.
  const contents = Object.fromEntries(Array.from({ length: 200 }, (_, i) => [`d${i}`, `<p>${i}</p>`]));
  const meta = {
    nodes: Object.fromEntries(Object.keys(contents).map((id) => [id, {}])),
  } as unknown as ProjectMeta;
  disk.fail('write', 'projects/main/docs/d1.json.next');
  await expect(backend.saveProject({ meta, contents, snaps: {} }, [])).rejects.toThrow('write failed');
  const settled = disk.log.length;
  await new Promise((resolve) => setTimeout(resolve, 10));
  // A write still running after the failure could put an older text under a later write's name.
  expect(disk.log.length).toBe(settled);
  expect(disk.log.filter((entry) => entry.startsWith('rename ') || entry.includes('incoming'))).toEqual([]);
  expect(disk.files.has('projects/main/docs/d199.json.next')).toBe(true);
});
