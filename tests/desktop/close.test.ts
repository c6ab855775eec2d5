// Closing the window right after typing: the host asks the page to write what is pending first, a
// page that never answers still closes within the bound, and a write that fails keeps the window open.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  createNovel,
  ending,
  finish,
  hasEnded,
  requestClose,
  storedText,
  typeThenClose,
  writeAtEnd,
} from './closing';
import { mainWindow, typeKeys } from './x11';
import { appId, Program, waitFor } from './program';

let dataHome: string;
let appData: string;
let sceneId: string;

beforeAll(async () => {
  if (!process.env.DISPLAY) throw new Error('needs an X display: run under xvfb-run');
  dataHome = mkdtempSync(join(tmpdir(), 'tessaline-close-'));
  appData = join(dataHome, appId);
  sceneId = await createNovel(dataHome, 'Closing Time');
});

afterAll(() => {
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

describe('closing the window', () => {
  it('keeps every word typed right before each of several close requests', async () => {
    const words = ['lantern', 'harbour', 'ferry', 'gull', 'tide', 'rope'];
    for (const word of words) await typeThenClose(dataHome, 'Scene 1', word);
    const stored = storedText(appData, sceneId);
    expect(words.filter((word) => !stored.includes(word))).toEqual([]);
  });

  it('keeps a long burst of keys that the engine is still handing to the page when the close comes', async () => {
    const burst = 'the quick brown fox jumps over the lazy dog '.repeat(6) + 'burst end';
    const program = await Program.start(dataHome);
    const pid = program.pid();
    try {
      const window = await writeAtEnd(program, 'Scene 1');
      typeKeys(` ${burst}`, 0);
      requestClose(window);
      await ending(pid);
    } finally {
      await finish(program, pid);
    }
    expect(storedText(appData, sceneId)).toContain(burst);
  });

  it('closes within the bound when the page never answers', async () => {
    const program = await Program.start(dataHome);
    const pid = program.pid();
    try {
      const window = await writeAtEnd(program, 'Scene 1');
      typeKeys(' adrift', 4);
      // Hang the page's event loop once the driver has had its answer.
      await program.run('setTimeout(() => { for (;;); }, 300)');
      await sleep(600);
      requestClose(window);
      expect(await ending(pid)).toBeLessThan(8000);
    } finally {
      await finish(program, pid);
    }
  });

  it('stays open showing "Not saved" when a write fails during the close, and a second request closes at once', async () => {
    // A folder where the document's next version would be written: no write can make that file.
    const blocker = join(appData, 'projects/main/docs', `${sceneId}.json.tmp`);
    mkdirSync(blocker);
    const program = await Program.start(dataHome);
    const pid = program.pid();
    try {
      const window = await writeAtEnd(program, 'Scene 1');
      typeKeys(' unsaved', 4);
      requestClose(window);
      await waitFor(async () => (await program.saveState()) === 'Not saved', '"Not saved"');
      expect(await program.text('[role=alert] .msg')).not.toBe('');
      await sleep(1000);
      expect(hasEnded(pid)).toBe(false);
      expect(mainWindow(program)).toBe(window);
      requestClose(window);
      // Well inside the bound: the second close did not wait for it.
      expect(await ending(pid)).toBeLessThan(3000);
    } finally {
      await finish(program, pid);
      rmSync(blocker, { recursive: true, force: true });
    }
  });
});

describe('the window', () => {
  it('does not reload the page on a reload key, and keeps the text waiting to be written', async () => {
    const program = await Program.start(dataHome);
    const pid = program.pid();
    try {
      await writeAtEnd(program, 'Scene 1');
      await program.run('window.loadedOnce = true');
      typeKeys(' keepsake', 4);
      for (const key of ['F5', 'ctrl+r', 'ctrl+shift+r', 'shift+F5', 'ctrl+F5', 'XF86Reload'])
        execFileSync('xdotool', ['key', key]);
      await program.saved();
      expect(await program.run('return window.loadedOnce === true')).toBe(true);
      expect(storedText(appData, sceneId)).toContain('keepsake');
    } finally {
      await finish(program, pid);
    }
  });
});
