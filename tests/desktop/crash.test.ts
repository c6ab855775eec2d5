// The program killed at random moments while a writer types: every start after it opens the project
// whole, and no text that the header had shown as "Saved" is lost.
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { ProjectMeta } from '../../frontend/core/types';
import { Program, toEnd, waitFor } from './program';

const workers = 8;
const runsPerWorker = 7;

let base: string;
let sceneId: string;

beforeAll(async () => {
  if (!process.env.DISPLAY) throw new Error('needs an X display: run under xvfb-run');
  base = mkdtempSync(join(tmpdir(), 'tessaline-crash-base-'));
  const program = await Program.start(base);
  await program.createNovel('Crash Course');
  sceneId = await program.rowId('Scene 1');
  await program.close();
});

afterAll(() => {
  if (base) rmSync(base, { recursive: true, force: true });
});

/** A small seeded generator, so that each run's plan of bursts and pauses is the same every time. */
function random(seed: number): () => number {
  let state = seed * 2654435761;
  return () => {
    state = (state * 1103515245 + 12345) % 2 ** 31;
    return state / 2 ** 31;
  };
}

const words = ['salt', 'road', 'lantern', 'harbour', 'ferry', 'fog', 'tide', 'gull', 'rope', 'pier'];

/** Every stored file of the project folder, parsed; a file that is not valid JSON fails the test. */
function storedFiles(appData: string): Map<string, unknown> {
  const folder = join(appData, 'projects/main');
  const files = new Map<string, unknown>();
  const paths = [
    'project.json',
    ...['docs', 'snaps'].flatMap((sub) => readdirSync(join(folder, sub)).map((name) => `${sub}/${name}`)),
  ];
  for (const path of paths.filter((path) => path.endsWith('.json')))
    files.set(path, JSON.parse(readFileSync(join(folder, path), 'utf8')));
  return files;
}

// The editor collapses spaces as HTML does when it loads a text (a leading space, say): compare words.
const plainText = (html: string) =>
  html
    .replace(/<[^>]*>/g, '')
    .replace(/\s+/g, ' ')
    .trim();

/**
 * Type in bursts with pauses until the program is killed at `killAt` ms; give the last editor text
 * seen while the header said "Saved" well after a burst (so that no edit was still waiting to be handed over).
 */
async function typeUntilKilled(
  program: Program,
  plan: () => number,
  killAt: number,
  saved: string,
): Promise<string> {
  const pid = program.pid();
  const killer = setTimeout(() => process.kill(pid, 'SIGKILL'), killAt);
  try {
    await program.clickRow('Scene 1');
    await program.type('.prose', toEnd);
    for (;;) {
      const burst = Array.from(
        { length: 1 + Math.floor(plan() * 4) },
        () => words[Math.floor(plan() * words.length)],
      );
      await program.type('.prose', ' ' + burst.join(' '));
      const typedAt = Date.now();
      // Mostly typing on at once; sometimes a pause long enough for the header to reach "Saved".
      const pause = plan() < 0.6 ? plan() * 250 : 1400 + plan() * 1000;
      while (Date.now() - typedAt < pause) {
        const [state, text] = await program.run<[string, string]>(
          `return [document.querySelector('.save').textContent.trim(), document.querySelector('.prose').textContent]`,
        );
        if (state === 'Saved' && Date.now() - typedAt > 700) saved = plainText(text);
        await sleep(100);
      }
    }
  } catch {
    // The program is gone: every call to it fails from here on.
  } finally {
    clearTimeout(killer);
  }
  return saved;
}

describe.concurrent('a program killed while typing', () => {
  it.each(Array.from({ length: workers }, (_, worker) => worker))(
    'worker %i: every start after a kill opens the project with all saved text',
    async (worker) => {
      const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-crash-'));
      cpSync(base, dataHome, { recursive: true });
      const appData = join(dataHome, 'com.tallowmere.writer');
      const plan = random(worker + 1);
      let saved = '';
      let leftovers = 0;
      try {
        for (let run = 0; run < runsPerWorker; run++) {
          const program = await Program.start(dataHome);
          try {
            // The project opens as it was stored, and holds every text once shown as saved.
            await waitFor(async () => (await program.text('.ptitle')) === 'Crash Course', 'the project');
            expect(await program.run('return !!document.querySelector("[role=dialog]")')).toBe(false);
            const files = storedFiles(appData);
            expect(Object.keys(files.get('project.json') as ProjectMeta)).toContain('nodes');
            const stored = plainText((files.get(`docs/${sceneId}.json`) as { html: string }).html);
            expect(stored.startsWith(saved), `run ${run}: "${stored}" keeps "${saved}"`).toBe(true);
            await program.clickRow('Scene 1');
            expect(plainText((await program.text('.prose')) ?? '')).toBe(stored);
            saved = await typeUntilKilled(program, plan, 1500 + plan() * 5000, saved);
          } finally {
            await program.close();
          }
          const folder = join(appData, 'projects/main');
          const tmp = [readdirSync(folder), readdirSync(join(folder, 'docs'))]
            .flat()
            .filter((name) => name.endsWith('.tmp'));
          leftovers += tmp.length;
          // Half the runs also find a damaged temporary file beside the outline and the document.
          if (run % 2 === 1) {
            writeFileSync(join(folder, 'project.json.tmp'), '{"nodes": {');
            writeFileSync(join(folder, `docs/${sceneId}.json.tmp`), '');
          }
        }
        const program = await Program.start(dataHome);
        await waitFor(async () => (await program.text('.ptitle')) === 'Crash Course', 'the project');
        await program.close();
        expect(
          plainText((storedFiles(appData).get(`docs/${sceneId}.json`) as { html: string }).html).startsWith(
            saved,
          ),
        ).toBe(true);
        console.log(
          `worker ${worker}: ${runsPerWorker} kills, ${leftovers} temporary files left behind, ${saved.length} characters saved`,
        );
      } finally {
        rmSync(dataHome, { recursive: true, force: true });
      }
    },
    300_000,
  );
});
