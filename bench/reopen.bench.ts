// A returning writer reopens a project in the desktop window: the 300-scene novel next to the
// 1,000-document project. From exec, the first painted frame of the workspace (read from the X
// server's pixels, with the CPU used by then) in the shipped program; and where the page's time goes,
// from its own marks, in the test build driven through WebKitWebDriver (whose driver makes its
// start slower, so its steps are timed from the page's navigation). Run it with
//   xvfb-run -a -s "-screen 0 1920x1080x24" npx vitest bench --run bench/reopen.bench.ts
// after `npm run build` and a build of the test programs (scripts/test.sh does both).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { bench, describe } from 'vitest';
import { Program, root, waitFor } from '../tests/desktop/program';
import { writeDesktopFolder, type StoredProject } from './desktop-folder';
import { median } from './figures';
import { largeProject } from './large-project';
import { novelProject } from './novel';

const runs = Number(process.env.REOPEN_RUNS ?? 7);

const projects: [string, StoredProject][] = [
  ['300-scene novel, 150,000 words', novelProject()],
  ['1,000 documents, 300,000 words', largeProject()],
];

// The page's marks of opening, in order, each the end of one step.
const steps = [
  ['open:start', 'navigation to the page script running'],
  ['open:backend', 'backend chosen (folders made)'],
  ['open:read', 'outline and selected documents read and parsed'],
  ['open:installed', 'project installed in the store'],
  ['open:mounted', 'workspace mounted'],
  ['open:painted', 'first frame painted'],
  ['open:texts', 'the other documents read, after that frame'],
] as const;

/** From the shipped program's start-up probe: its median times from exec, and CPU used by then. */
function probe(dataHome: string): {
  mapped: number;
  paint: number;
  content: number;
  cpu: number;
  mib: number;
  web: number;
} {
  const output = execFileSync(
    join(root, 'build/startup_probe'),
    [join(root, 'build/tessaline'), String(runs), dataHome],
    { encoding: 'utf8' },
  );
  const med = output
    .split('\n')
    .find((line) => line.startsWith(' med'))!
    .trim()
    .split(/\s+/)
    .map(Number);
  return { mapped: med[1], paint: med[2], content: med[3], cpu: med[4], mib: med[7], web: med[8] };
}

/** One start of the test build: each step's end in ms from the page's navigation, by mark name. */
async function markedStart(dataHome: string): Promise<Record<string, number>> {
  const program = await Program.start(dataHome);
  try {
    return await waitFor(
      () =>
        program.run<Record<string, number> | null>(
          `const marks = Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, m.startTime]));
          return marks['open:painted'] && marks['open:texts'] ? marks : null;`,
        ),
      'the first painted frame',
      60_000,
    );
  } finally {
    await program.close();
  }
}

describe.skipIf(typeof window !== 'undefined' || !process.env.DISPLAY)('reopening a project', () => {
  bench(
    'the 300-scene novel and the 1,000-document project in the desktop window',
    async () => {
      const columns: string[][] = [];
      for (const [, project] of projects) {
        const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-bench-'));
        try {
          writeDesktopFolder(dataHome, project);
          const shown = probe(dataHome);
          const starts: Record<string, number>[] = [];
          for (let run = 0; run < runs; run++) starts.push(await markedStart(dataHome));
          const at = (name: string) => median(starts.map((marks) => marks[name]));
          const column = [
            `${shown.content.toFixed(0)} ms`,
            `${shown.cpu.toFixed(0)} ms`,
            `${shown.mapped.toFixed(0)} ms`,
            `${shown.paint.toFixed(0)} ms`,
            `${shown.mib.toFixed(0)} MiB`,
            `${shown.web.toFixed(0)} MiB`,
          ];
          let before = 0;
          for (const [name] of steps) {
            column.push(`${(at(name) - before).toFixed(0)} ms (at ${at(name).toFixed(0)})`);
            before = at(name);
          }
          columns.push(column);
        } finally {
          rmSync(dataHome, { recursive: true, force: true });
        }
      }
      const labels = [
        'shipped program: exec to workspace painted (X pixels)',
        '  CPU used by then, all processes',
        '  exec to window mapped',
        "  exec to the page's first frame (loading screen)",
        '  memory (PSS) 1.5 s later, all processes',
        '    the web process alone',
        'test build, page marks, each step (and its end):',
        ...steps.map(([, label]) => `  ${label}`),
      ];
      columns.forEach((column) => column.splice(6, 0, ''));
      const width = Math.max(...labels.map((label) => label.length));
      const lines = [
        `${''.padEnd(width)}  ${projects.map(([name]) => name.padEnd(30)).join('  ')}`,
        ...labels.map(
          (label, row) =>
            `${label.padEnd(width)}  ${columns.map((column) => column[row].padEnd(30)).join('  ')}`,
        ),
      ];
      console.log(['', `medians of ${runs} runs each`, ...lines, ''].join('\n'));
    },
    { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 },
  );
});
