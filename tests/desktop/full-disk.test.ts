// A data folder on a small file system that fills up: the failure shows, and "Try again" saves all
// once there is room again; what was stored before stays whole.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Program, toEnd, waitFor } from './program';

// A size-limited tmpfs needs the right to mount; without it there is no honest full disk to offer.
const canMount =
  process.getuid?.() === 0 &&
  spawnSync('sh', [
    '-c',
    'd=$(mktemp -d) && mount -t tmpfs -o size=64k tmpfs "$d" && umount "$d"; rc=$?; rmdir "$d"; exit $rc',
  ]).status === 0;

let dataHome: string;
let outside: string;
let program: Program;

beforeAll(() => {
  if (!canMount) return;
  outside = mkdtempSync(join(tmpdir(), 'tessaline-full-out-'));
  dataHome = mkdtempSync(join(tmpdir(), 'tessaline-full-'));
  execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=2m', 'tmpfs', dataHome]);
});

afterAll(async () => {
  if (!dataHome) return;
  await program?.close();
  spawnSync('umount', ['--lazy', dataHome]);
  rmSync(dataHome, { recursive: true, force: true });
  rmSync(outside, { recursive: true, force: true });
});

/** Every file under the project folder with its text. */
function projectFiles(): Record<string, string> {
  const folder = join(program.appData, 'projects/main');
  const files: Record<string, string> = {};
  for (const name of readdirSync(folder, { recursive: true, encoding: 'utf8' }))
    if (name.endsWith('.json')) files[name] = readFileSync(join(folder, name), 'utf8');
  return files;
}

/** Fill the file system to the last byte. */
function fill(path: string): void {
  for (let size = 1 << 20, i = 0; size >= 1; size >>= 1) {
    try {
      for (; ; i++) writeFileSync(join(path, `filler-${i}`), Buffer.alloc(size));
    } catch {
      // Full at this size: go on with smaller pieces.
    }
  }
}

describe.skipIf(!canMount)('a full disk', () => {
  it('shows "Not saved" with the host’s message, keeps the old files whole, and "Try again" saves everything once there is room', async () => {
    program = await Program.start(dataHome);
    await program.createNovel('Full Disk');
    const scene = await program.rowId('Scene 1');
    await program.clickRow('Scene 1');
    await program.write('.prose', 'Before the disk filled.');
    const before = projectFiles();

    const filler = mkdtempSync(join(dataHome, 'filler-'));
    fill(filler);
    await program.type('.prose', toEnd + ' After it filled.');
    await waitFor(async () => (await program.saveState()) === 'Not saved', '"Not saved"');
    expect(await program.text('[role=alert] .msg')).toMatch(/No space left on device/);
    const during = projectFiles();
    for (const [name, text] of Object.entries(during))
      if (name in before) expect(text, name).toBe(before[name]);
    expect(Object.keys(during).sort()).toEqual(Object.keys(before).sort());

    rmSync(filler, { recursive: true, force: true });
    await program.click(await program.findByText('[role=alert] button', 'Try again'));
    await program.saved();
    const after = projectFiles();
    expect(JSON.parse(after[`docs/${scene}.json`]!)).toEqual({
      html: '<p>Before the disk filled. After it filled.</p>',
    });
    for (const text of Object.values(after)) expect(() => JSON.parse(text)).not.toThrow();
    expect(JSON.parse(after['project.json']!).nodes[scene].words).toBe(7);
  });

  it('replaces nothing when the project cannot be kept as a backup first, and says why', async () => {
    const before = projectFiles();
    const meta = { ...JSON.parse(before['project.json']!), title: 'Other Book' };
    const backup = join(outside, 'Other Book backup.json');
    writeFileSync(backup, JSON.stringify({ tessaline: 1, meta, contents: {}, snaps: {} }));
    const filler = mkdtempSync(join(dataHome, 'filler-'));
    fill(filler);
    await program.type('input[type=file]', backup);
    const toast = await waitFor(async () => {
      const shown = await program.text('.toast');
      return shown?.startsWith('Your project') ? shown : null;
    }, 'the message');
    expect(toast).toMatch(
      /^Your project could not be kept as a backup, so nothing was replaced\. .*No space left on device$/,
    );
    expect(await program.text('.ptitle')).toBe('Full Disk');
    expect(projectFiles()).toEqual(before);
    rmSync(filler, { recursive: true, force: true });
  });
});
