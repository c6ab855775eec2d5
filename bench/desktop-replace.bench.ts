// Whole writes of a book the size of a long real one (1,189 documents, about 830,000 words, with 100
// snapshot lists) in the desktop window: its backup opened over the writer's stored copy of it, from
// the file handed in to "Saved" (the earlier project kept first), then "Save now" (Ctrl+S through the
// X server) to "Saved". Where the time goes is read from the project folder as it changes: the
// earlier project kept, the first and last file event in docs/, incoming.json stored (every file
// written beside its place) and removed (every file in place). Programs to compare run in turn,
// round by round, each on a fresh copy of the folder:
//   TESSALINE_PROGRAMS=/tmp/old/tessaline_automation,build/tests/host/tessaline_automation \
//   xvfb-run -a -s "-screen 0 1920x1080x24" npx vitest bench --run bench/desktop-replace.bench.ts
// after `npm run build` and a build of the program (the build's own test program alone without the variable).
import { mkdirSync, mkdtempSync, rmSync, watch, writeFileSync, type FSWatcher } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, bench, describe } from 'vitest';
import type { SnapshotMap } from '../frontend/core/types';
import { appId, automationProgram, Program, waitFor } from '../tests/desktop/program';
import { focusMainWindow, press } from '../tests/desktop/x11';
import { writeDesktopFolder } from './desktop-folder';
import { median } from './figures';
import { fullBook } from './full-book';

const book = fullBook();
const snaps: SnapshotMap = {};
for (const id of Object.keys(book.contents).slice(0, 100))
  snaps[id] = [{ at: 1_700_000_000_000, title: 'Draft 1', html: book.contents[id]! }];
const project = { ...book, snaps };
const documents = Object.keys(project.contents).length;
const programs = (process.env.TESSALINE_PROGRAMS ?? automationProgram).split(',').map((p) => resolve(p));
const rounds = Number(process.env.ROUNDS ?? 5);

/** The moments, in ms from the start, at which the project folder changed as a whole write went on. */
interface Phases {
  kept?: number;
  firstDoc?: number;
  lastDoc?: number;
  listed?: number;
  placed?: number;
}

/** Watch the data folder's project and backups folders; `phases(start)` gives what was seen since start. */
function watchFolder(appData: string) {
  const seen: { at: number; folder: string; name: string }[] = [];
  mkdirSync(join(appData, 'backups'), { recursive: true });
  const watchers: FSWatcher[] = ['projects/main', 'projects/main/docs', 'backups'].map((folder) =>
    watch(join(appData, folder), (_, name) => seen.push({ at: Date.now(), folder, name: String(name) })),
  );
  const phases = (start: number): Phases => {
    const after = seen.filter((event) => event.at >= start);
    const at = (event?: { at: number }) => (event ? event.at - start : undefined);
    const docs = after.filter((event) => event.folder.endsWith('docs'));
    const incoming = after.filter(
      (event) => event.folder === 'projects/main' && event.name === 'incoming.json',
    );
    return {
      kept: at(after.find((event) => event.folder === 'backups' && event.name.endsWith(' backup.json'))),
      firstDoc: at(docs[0]),
      lastDoc: at(docs.at(-1)),
      listed: at(incoming[0]),
      placed: incoming.length > 1 ? at(incoming.at(-1)) : undefined,
    };
  };
  return { phases, close: () => watchers.forEach((watcher) => watcher.close()) };
}

const figures = new Map<string, Map<string, number[]>>();
const note = (program: string, what: string, value: number | undefined) => {
  if (value === undefined) return;
  const byProgram = figures.get(what) ?? new Map<string, number[]>();
  figures.set(what, byProgram);
  byProgram.set(program, [...(byProgram.get(program) ?? []), value]);
};
const notePhases = (program: string, write: string, phases: Phases) => {
  note(program, `${write}: the earlier project kept (ms)`, phases.kept);
  note(program, `${write}: first file event in docs/ (ms)`, phases.firstDoc);
  note(program, `${write}: incoming.json stored (ms)`, phases.listed);
  note(program, `${write}: last file event in docs/ (ms)`, phases.lastDoc);
  note(program, `${write}: incoming.json removed (ms)`, phases.placed);
};

/** One round of one program on a fresh copy of the book: open its backup over it, then "Save now". */
async function round(executable: string): Promise<void> {
  const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-replace-bench-'));
  writeDesktopFolder(dataHome, project);
  const backup = join(dataHome, 'The Long Book backup.json');
  const { meta, contents } = project;
  writeFileSync(backup, JSON.stringify({ tessaline: 1, meta, contents, snaps }, null, 1));
  const program = await Program.start(dataHome, executable);
  const folder = watchFolder(join(dataHome, appId));
  try {
    await program.find('.prose');
    await sleep(2000);
    let start = Date.now();
    await program.type('input[type=file]', backup);
    await waitFor(
      async () => (await program.text('.toast'))?.startsWith('Project opened'),
      'the import',
      120_000,
    );
    await waitFor(async () => (await program.saveState()) === 'Saved', '"Saved"', 120_000);
    note(executable, 'backup opened: file handed in to "Saved" (ms)', Date.now() - start);
    notePhases(executable, 'backup opened', folder.phases(start));

    await waitFor(async () => (await program.text('.toast')) === null, 'the last message to go', 30_000);
    await focusMainWindow(program);
    start = Date.now();
    press('ctrl+s');
    await waitFor(
      async () => (await program.text('.toast')) === 'Saved on this computer',
      '"Saved on this computer"',
      120_000,
    );
    note(executable, '"Save now": Ctrl+S to "Saved" (ms)', Date.now() - start);
    notePhases(executable, '"Save now"', folder.phases(start));
  } finally {
    folder.close();
    await program.close();
    rmSync(dataHome, { recursive: true, force: true });
  }
}

afterAll(() => {
  const lines = [
    ``,
    `Whole writes in the desktop window: ${documents} documents, ${rounds} rounds per program`,
  ];
  for (const [what, byProgram] of figures) {
    lines.push(what);
    for (const [program, values] of byProgram)
      lines.push(
        `  ${program}: median ${median(values)}, range ${Math.min(...values)}–${Math.max(...values)} (${values.join(', ')})`,
      );
  }
  console.log(lines.join('\n'));
});

describe.skipIf(typeof window !== 'undefined' || !process.env.DISPLAY)(
  'whole writes in the desktop window',
  () => {
    bench(
      'programs in turn',
      async () => {
        for (let r = 0; r < rounds; r++) for (const executable of programs) await round(executable);
      },
      { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 },
    );
  },
);
