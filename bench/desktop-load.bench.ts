// The desktop folder's load of the large project (1,000 documents, 200 snapshots) through the host's
// bridge: the disk backend's reads (an existence check and a read per file, all documents side by
// side) made through the page's own file module, and the page load to the workspace shown. Run it with
//   xvfb-run -a -s "-screen 0 1920x1080x24" npx vitest bench --run bench/desktop-load.bench.ts
// after `npm run build` and a build of the test programs (scripts/test.sh does both).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { bench, describe } from 'vitest';
import { Program, waitFor } from '../tests/desktop/program';
import { writeDesktopFolder } from './desktop-folder';
import { median } from './figures';
import { largeProject } from './large-project';

const project = largeProject();
const figures = (values: number[]) =>
  `median ${median(values).toFixed(0)} ms (${values.map((value) => value.toFixed(0)).join(', ')})`;

// Reads every file of the project as the disk backend's load does, eleven times over.
const loadReads = `
  const [ids, done] = arguments;
  (async () => {
    let files;
    for (const link of document.querySelectorAll('link[rel=modulepreload]')) {
      const loaded = await import(link.href);
      files ??= Object.values(loaded).find((value) => typeof value?.readTextFile === 'function');
    }
    const at = { baseDir: 'appdata' };
    const readJson = async (path) =>
      (await files.exists(path, at)) ? JSON.parse(await files.readTextFile(path, at)) : null;
    const times = [];
    for (let run = 0; run < 11; run++) {
      const start = performance.now();
      await readJson('projects/main/project.json');
      await Promise.all(ids.map(async (id) => {
        await readJson('projects/main/docs/' + id + '.json');
        await readJson('projects/main/snaps/' + id + '.json');
      }));
      times.push(performance.now() - start);
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
    done(times);
  })().catch((error) => done(String(error)));`;

describe.skipIf(typeof window !== 'undefined' || !process.env.DISPLAY)('the desktop folder', () => {
  bench(
    'the large project loaded through the bridge',
    async () => {
      const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-bench-'));
      writeDesktopFolder(dataHome, project);
      const program = await Program.start(dataHome);
      try {
        const opens: number[] = [];
        for (let run = 0; run < 5; run++) {
          await program.run('location.reload()');
          await sleep(200);
          opens.push(
            await waitFor(
              () =>
                program
                  .run<number | null>(
                    `return document.querySelector('.shell .prose') ? performance.now() : null`,
                  )
                  .catch(() => null),
              'the workspace',
              60_000,
            ),
          );
        }
        // Let the page's own work after opening settle first.
        await sleep(5000);
        const loads = await program.session.runAsync<number[] | string>(
          loadReads,
          Object.keys(project.meta.nodes),
        );
        if (typeof loads === 'string') throw new Error(loads);
        console.log(
          [
            '',
            `page load to workspace shown: ${figures(opens)}`,
            `the disk backend's reads of every file: ${figures(loads)}`,
            '',
          ].join('\n'),
        );
      } finally {
        await program.close();
        rmSync(dataHome, { recursive: true, force: true });
      }
    },
    { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 },
  );
});
