// Opening the large project's backup (1,000 documents, 200 snapshots) over the writer's stored copy
// of it in the desktop window: from the file handed in to "Saved", the earlier project kept first.
// Run it with
//   xvfb-run -a -s "-screen 0 1920x1080x24" npx vitest bench --run bench/desktop-replace.bench.ts
// after `npm run build` and a build of the program.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { bench, describe } from 'vitest';
import { Program, waitFor } from '../tests/desktop/program';
import { writeDesktopFolder } from './desktop-folder';
import { median } from './figures';
import { largeProject } from './large-project';

const project = largeProject();

describe.skipIf(typeof window !== 'undefined' || !process.env.DISPLAY)(
  'a whole write in the desktop window',
  () => {
    bench(
      'the large project opened from its backup over itself',
      async () => {
        const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-bench-'));
        writeDesktopFolder(dataHome, project);
        const backup = join(dataHome, 'The Large Book backup.json');
        const { meta, contents, snaps } = project;
        writeFileSync(backup, JSON.stringify({ tessaline: 1, meta, contents, snaps }, null, 1));
        const program = await Program.start(dataHome);
        try {
          const times: number[] = [];
          for (let run = 0; run < 5; run++) {
            await waitFor(async () => (await program.text('.toast')) === null, 'the last message to go');
            const start = Date.now();
            await program.type('input[type=file]', backup);
            await waitFor(
              async () => (await program.text('.toast'))?.startsWith('Project opened'),
              'the import',
              120_000,
            );
            await waitFor(async () => (await program.saveState()) === 'Saved', '"Saved"', 120_000);
            times.push(Date.now() - start);
          }
          console.log(`\nfile handed in to "Saved": median ${median(times)} ms (${times.join(', ')})\n`);
        } finally {
          await program.close();
          rmSync(dataHome, { recursive: true, force: true });
        }
      },
      { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 },
    );
  },
);
