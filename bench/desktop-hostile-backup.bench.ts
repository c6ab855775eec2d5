// The longest time the page stops answering in the desktop window while it opens a backup of one
// 10 MB document, and one whose item has a 1 MB title, then shows that item. Goal: under 1 s. The
// engine reports no long tasks, so a timer chain in the page notes the longest gap between its
// turns, from the file handed in until the whole item is shown and the page has been idle for 500 ms;
// into the long document a few keys are typed as soon as it shows.
// Run it with
//   xvfb-run -a -s "-screen 0 1920x1080x24" npx vitest bench --run bench/desktop-hostile-backup.bench.ts
// after `npm run build` and a build of the program.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, bench, describe } from 'vitest';
import { Program, waitFor } from '../tests/desktop/program';
import { projectOf } from '../tests/e2e/steps';
import { writeDesktopFolder } from './desktop-folder';
import { hostileBackups, watchGaps, wholeDocument } from './hostile-backups';
import { roundsFigure } from './figures';

const folder = mkdtempSync(join(tmpdir(), 'tessaline-hostile-bench-'));
const figures: Record<string, number[]> = {};
const { data, ids } = projectOf({ Harbour: '<p>The ferry came in.</p>' });
const rounds = 3;

afterAll(() => {
  for (const [name, times] of Object.entries(figures)) console.log(roundsFigure(name, times));
  rmSync(folder, { recursive: true, force: true });
});

describe.skipIf(!process.env.DISPLAY).each(hostileBackups(folder))('%s', (name, path, blocks) => {
  bench(
    'open it and show the item in the desktop window',
    async () => {
      for (let round = 0; round < rounds; round++) {
        const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-bench-'));
        writeDesktopFolder(dataHome, {
          meta: data.meta,
          contents: data.contents,
          snaps: {},
          selected: ids.Harbour,
        });
        const program = await Program.start(dataHome);
        try {
          await program.saved();
          await program.run(watchGaps);
          const start = Date.now();
          await program.type('input[type=file]', path);
          await waitFor(
            async () => (await program.text('.toast'))?.startsWith('Project opened from backup'),
            'the import',
            120_000,
          );
          let longest = 0;
          if (blocks > 1) {
            // A writer who starts typing at once, while the rest of the text is still going in.
            longest = await program.run<number>(
              'const seen = window.benchGaps.longest; window.benchGaps.longest = 0; return seen',
            );
            await program.type('.prose', 'Before it all. ');
            await sleep(300);
            const typing = await program.run<number>('return window.benchGaps.longest');
            (figures[`${name}: longest stall of keys typed while it goes in`] ??= []).push(typing);
          }
          await waitFor(() => program.run<boolean>(wholeDocument, blocks), 'the whole document', 120_000);
          (figures[`${name}: file handed in to the whole document shown`] ??= []).push(Date.now() - start);
          await sleep(500);
          await waitFor(
            () => program.run<boolean>('return performance.now() - window.benchGaps.last < 100'),
            'idle',
          );
          (figures[`${name}: longest stall`] ??= []).push(
            Math.max(longest, await program.run<number>('return window.benchGaps.longest')),
          );
        } finally {
          await program.close();
          rmSync(dataHome, { recursive: true, force: true });
        }
      }
    },
    { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 },
  );
});
