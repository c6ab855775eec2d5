// A writer who types on without a pause, killed at random moments: what was typed more than 2.5 s
// before the kill is on disk, and the header never said "Saved" while a word was unwritten.
import { cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Program, toEnd } from './program';

const workers = 4;
const runsPerWorker = 3;
const allowedLoss = 2500;

let base: string;
let sceneId: string;

beforeAll(async () => {
  if (!process.env.DISPLAY) throw new Error('needs an X display: run under xvfb-run');
  base = mkdtempSync(join(tmpdir(), 'tessaline-steady-base-'));
  const program = await Program.start(base);
  await program.createNovel('Steady Hands');
  sceneId = await program.rowId('Scene 1');
  await program.close();
});

afterAll(() => {
  if (base) rmSync(base, { recursive: true, force: true });
});

/** The numbers of the words "w<n>" in the stored scene. */
function storedWords(dataHome: string): Set<number> {
  const file = join(dataHome, 'com.tallowmere.writer/projects/main/docs', `${sceneId}.json`);
  const { html } = JSON.parse(readFileSync(file, 'utf8')) as { html: string };
  return new Set([...html.matchAll(/\bw(\d+)\b/g)].map((match) => Number(match[1])));
}

interface Run {
  /** When each word had been typed, by its number. */
  typedAt: number[];
  killedAt: number;
  /** How often the header said "Saved" between two words. */
  savedSamples: number;
  samples: number;
}

/** Type a word every 150 to 250 ms into Scene 1 until the program is killed `killAfter` ms from now. */
async function typeUntilKilled(program: Program, first: number, killAfter: number): Promise<Run> {
  const pid = program.pid();
  await program.clickRow('Scene 1');
  const editor = await program.find('.prose');
  await program.type(editor, toEnd);
  const run: Run = { typedAt: [], killedAt: 0, savedSamples: 0, samples: 0 };
  const killer = setTimeout(() => {
    run.killedAt = Date.now();
    process.kill(pid, 'SIGKILL');
  }, killAfter);
  try {
    for (let word = first; ; word++) {
      const started = Date.now();
      await program.type(editor, ` w${word}`);
      run.typedAt[word] = Date.now();
      const state = await program.saveState();
      run.samples++;
      if (state === 'Saved') run.savedSamples++;
      await sleep(150 + Math.random() * 100 - (Date.now() - started));
    }
  } catch {
    // The program is gone: every call to it fails from here on.
  } finally {
    clearTimeout(killer);
  }
  return run;
}

describe.concurrent('a writer who never pauses, killed at random moments', () => {
  it.each(Array.from({ length: workers }, (_, worker) => worker))(
    'worker %i: loses at most the last 2.5 s, and "Saved" never shows while typing',
    async (worker) => {
      const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-steady-'));
      cpSync(base, dataHome, { recursive: true });
      let first = 0;
      try {
        for (let run = 0; run < runsPerWorker; run++) {
          const program = await Program.start(dataHome);
          let typed: Run;
          try {
            typed = await typeUntilKilled(program, first, 4000 + Math.random() * 12_000);
          } finally {
            await program.close();
          }
          const stored = storedWords(dataHome);
          const due = typed.typedAt.flatMap((at, word) => (at < typed.killedAt - allowedLoss ? [word] : []));
          const lost = due.filter((word) => !stored.has(word));
          const words = typed.typedAt.filter(Boolean).length;
          const firstLost = typed.typedAt.findIndex((at, word) => at !== undefined && !stored.has(word));
          const lostMs = firstLost < 0 ? 0 : typed.killedAt - typed.typedAt[firstLost];
          console.log(
            `worker ${worker} run ${run}: ${words} words typed, ${lost.length} of ${due.length} due lost, ` +
              `the last ${lostMs} ms lost, "Saved" in ${typed.savedSamples} of ${typed.samples} samples`,
          );
          expect(lost).toEqual([]);
          expect(typed.savedSamples).toBe(0);
          first = typed.typedAt.length;
        }
      } finally {
        rmSync(dataHome, { recursive: true, force: true });
      }
    },
    300_000,
  );
});
