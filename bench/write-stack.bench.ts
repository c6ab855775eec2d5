// Long stacks in the desktop window, on a generated book the size of a long real one (1,189 texts,
// about 830,000 words): a 200-scene stack and the whole Manuscript as one stack, each timed from the
// click to its first screen painted and to every section shown, with the longest stall after that;
// the longest stall while the whole book is scrolled through; and the web process's memory with the
// book just open, with the whole book as a stack, and again back on one chapter after the Outline, Cards
// and two stacks.
// Programs to compare run in turn, round by round, each on a fresh copy of the folder:
//   TESSALINE_PROGRAMS=/tmp/old/tessaline_automation,build/tests/host/tessaline_automation \
//   xvfb-run -a -s "-screen 0 1920x1080x24" npx vitest bench --run bench/write-stack.bench.ts
// (the build's own test program alone without the variable).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, bench, describe } from 'vitest';
import { automationProgram, Program, waitFor } from '../tests/desktop/program';
import { writeDesktopFolder } from './desktop-folder';
import { median } from './figures';
import { fullBook } from './full-book';
import { paintedWhen, stallProbe } from './page-timing';
import { childrenOf, pss } from './processes';

const project = fullBook();
const documents = Object.keys(project.contents).length;
const programs = (process.env.TESSALINE_PROGRAMS ?? automationProgram).split(',').map((p) => resolve(p));
const rounds = Number(process.env.ROUNDS ?? 3);

/** Click a Binder row and time it to the first section painted and to every section shown, with the longest stall between. */
async function timeStack(program: Program, title: string, expected: number) {
  const row = await program.findRow(title);
  const start = await program.run<number>('return performance.now()');
  await program.click(row);
  const first = (await paintedWhen(program, '.sec .prose', 1)) - start;
  // From the first screen on: how long the page could not answer a key while the rest was prepared.
  await program.run(stallProbe);
  await waitFor(
    () =>
      program.run<boolean>(
        'return document.querySelectorAll(".sec .prose").length >= arguments[0]',
        expected,
      ),
    'every section',
    240_000,
  );
  const all = (await paintedWhen(program, '.sec .prose', expected)) - start;
  const stall = await program.run<number>('stalls.on = false; return stalls.longest');
  return { first, all, stall };
}

/** The web engine's web process's memory (PSS) in MiB. */
function webMemory(program: Program): number {
  const web = childrenOf(program.pid()).find((child) => child.name.startsWith('WebKitWebProc'));
  return web ? pss(web.pid) : NaN;
}

const figures = new Map<string, Map<string, number[]>>();
const note = (program: string, what: string, value: number) => {
  const byProgram = figures.get(what) ?? new Map<string, number[]>();
  figures.set(what, byProgram);
  byProgram.set(program, [...(byProgram.get(program) ?? []), value]);
};

/** One round of one program on a fresh copy of the book. */
async function round(executable: string): Promise<void> {
  const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-stack-bench-'));
  writeDesktopFolder(dataHome, project);
  const program = await Program.start(dataHome, executable);
  try {
    await program.find('.prose');
    await waitFor(
      () => program.run<boolean>("return performance.getEntriesByName('open:texts').length > 0"),
      'every text read',
      60_000,
    );
    await sleep(1000);
    note(executable, 'web process memory (PSS) once the book is open (MiB)', webMemory(program));
    const chapter = async (title: string, sections: number) => {
      await program.clickRow(title);
      await waitFor(
        () =>
          program.run<boolean>('return document.querySelectorAll(".sec").length === arguments[0]', sections),
        title,
        120_000,
      );
      await sleep(500);
    };
    const sectionsOf = (title: string) =>
      project.meta.nodes[Object.values(project.meta.nodes).find((node) => node.title === title)!.id]!.children
        .length;
    await chapter('Chapter 1', sectionsOf('Chapter 1'));
    const stack = await timeStack(program, 'Stack', 200);
    note(executable, '200-scene stack: click to first screen painted (ms)', stack.first);
    note(executable, '200-scene stack: click to every section shown (ms)', stack.all);
    note(executable, '200-scene stack: longest stall after the first screen (ms)', stack.stall);
    await chapter('Chapter 1', sectionsOf('Chapter 1'));
    const whole = await timeStack(program, 'Manuscript', documents);
    note(
      executable,
      `whole Manuscript (${documents} texts): click to first screen painted (ms)`,
      whole.first,
    );
    note(executable, `whole Manuscript (${documents} texts): click to every section shown (ms)`, whole.all);
    note(
      executable,
      `whole Manuscript (${documents} texts): longest stall after the first screen (ms)`,
      whole.stall,
    );
    await sleep(1000);
    note(
      executable,
      'web process memory (PSS) with the whole Manuscript as a stack (MiB)',
      webMemory(program),
    );
    // A screen further down on every frame, for two seconds, as a scroll bar dragged down would.
    await program.run(stallProbe);
    await program.session.runAsync(
      `const done = arguments[0];
      const scroll = document.querySelector('[data-scroll]');
      const end = performance.now() + 2000;
      (function step() {
        scroll.scrollTop += scroll.clientHeight;
        if (performance.now() < end) requestAnimationFrame(step);
        else setTimeout(done, 200);
      })();`,
    );
    note(
      executable,
      'whole Manuscript: a screen further each frame for 2 s, longest stall (ms)',
      await program.run<number>('stalls.on = false; return stalls.longest'),
    );
    // The Outline, the Cards and a second stack, then back to one chapter.
    await program.click(await program.findByText('[role=tab]', 'Outline'));
    await waitFor(
      // Its rows near the screen, of a table that tells it has them all.
      () =>
        program.run<boolean>(
          'return document.querySelector("table")?.getAttribute("aria-rowcount") > 1000 && document.querySelectorAll("tbody tr[aria-rowindex]").length > 10',
        ),
      'outline',
      120_000,
    );
    await sleep(3000);
    note(executable, 'web process memory (PSS) on the Outline after that (MiB)', webMemory(program));
    await program.clickRow('Stack');
    await program.click(await program.findByText('[role=tab]', 'Cards'));
    await waitFor(
      () => program.run<boolean>('return document.querySelectorAll("li.card").length === 200'),
      'cards',
      120_000,
    );
    await sleep(1000);
    note(executable, 'web process memory (PSS) on the Cards of the 200 scenes (MiB)', webMemory(program));
    await program.click(await program.findByText('[role=tab]', 'Write'));
    await waitFor(
      () => program.run<boolean>('return document.querySelectorAll(".sec .prose").length === 200'),
      'stack',
      120_000,
    );
    await sleep(1000);
    note(executable, 'web process memory (PSS) on the 200-scene stack again (MiB)', webMemory(program));
    await chapter('Chapter 1', sectionsOf('Chapter 1'));
    await sleep(5000);
    note(executable, 'web process memory (PSS) back on one chapter (MiB)', webMemory(program));
  } finally {
    await program.close();
    rmSync(dataHome, { recursive: true, force: true });
  }
}

afterAll(() => {
  const lines = [``, `Long stacks in the desktop window: ${documents} texts, ${rounds} rounds per program`];
  for (const [what, byProgram] of figures) {
    lines.push(what);
    for (const [program, values] of byProgram) {
      const shown = values.map((v) => v.toFixed(0)).join(', ');
      lines.push(
        `  ${program}: median ${median(values).toFixed(0)}, range ${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)} (${shown})`,
      );
    }
  }
  console.log(lines.join('\n'));
});

describe.skipIf(!process.env.DISPLAY)('long stacks in the desktop window', () => {
  bench(
    'programs in turn',
    async () => {
      for (let r = 0; r < rounds; r++) for (const executable of programs) await round(executable);
    },
    { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 },
  );
});
