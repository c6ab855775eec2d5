// A change of selection in the desktop window, in the 1,000-document project and in a small one:
// a click on a Binder row through the X server, timed from the press to the first screen frame
// that shows the row selected and the first that shows the new page (read from the screen by
// build/click_probe), and the page's own time from the press to just after its next frame; then
// "Go to anything": the palette opened by its key, and Enter on an item to the frame after it.
// Run it with
//   xvfb-run -a -s "-screen 0 1920x1080x24" npx vitest bench --run bench/binder-select.bench.ts
// after `npm run build` and a build of the test programs (scripts/test.sh does both).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { bench, describe } from 'vitest';
import { countWords, newNode } from '../frontend/core/model';
import { newProjectSkeleton } from '../frontend/core/templates';
import { Program, root, waitFor } from '../tests/desktop/program';
import { boxOf, focusMainWindow, press, typeKeys, type Box } from '../tests/desktop/x11';
import { type StoredProject, writeDesktopFolder } from './desktop-folder';
import { median } from './figures';
import { largeProject } from './large-project';
import { paragraph } from './novel';

const rounds = 9;

/** Ten scenes of 300 words in two chapters, the first selected. */
function smallProject(): StoredProject {
  const { meta, add, draft, contents } = newProjectSkeleton('The Short Book', 'Ana Reyes');
  for (let c = 0; c < 2; c++) {
    const chapter = add(newNode('folder', `Chapter ${c + 1}`), draft);
    for (let s = 0; s < 5; s++) {
      const scene = add(newNode('text', `Scene ${c + 1}.${s + 1}`), chapter);
      contents[scene.id] = [0, 1, 2].map((k) => paragraph(c * 20 + s * 3 + k)).join('');
      scene.words = countWords(contents[scene.id]);
    }
  }
  return { meta, contents, snaps: {}, selected: meta.nodes[meta.nodes[draft.children[0]].children[0]].id };
}

// Notes, for each press of the button or key, its time and the end of the frame after it.
const recorder = `
  window.selectTimes = [];
  const note = (event) => {
    const mark = { at: event.timeStamp };
    window.selectTimes.push(mark);
    requestAnimationFrame(() => setTimeout(() => (mark.painted = performance.now())));
  };
  addEventListener('pointerdown', note, true);
  addEventListener('keydown', (event) => (event.key === 'Enter' || event.key === 'k') && note(event), true);`;

/** The time from the last press to the end of the frame after it, once that frame is drawn. */
async function lastTime(program: Program): Promise<number> {
  const [time] = await waitFor(
    () =>
      program.run<[number] | null>(
        'const mark = window.selectTimes.at(-1); return "painted" in mark ? [mark.painted - mark.at] : null',
      ),
    'the frame after the press',
  );
  return time;
}

/** Where the window's page lies on the screen. */
function windowOrigin(window: string): { x: number; y: number } {
  const values = Object.fromEntries(
    execFileSync('xdotool', ['getwindowgeometry', '--shell', window], { encoding: 'utf8' })
      .trim()
      .split('\n')
      .map((line) => line.split('=')),
  );
  return { x: Number(values.X), y: Number(values.Y) };
}

/** Click the row through the X server; give the times until the row and the page change on screen. */
async function clickRow(program: Program, window: string, title: string): Promise<number[]> {
  const row = await program.run<unknown>('return arguments[0].parentElement', await program.findRow(title));
  await program.run('arguments[0].scrollIntoView({ block: "nearest" })', row);
  await sleep(300);
  const origin = windowOrigin(window);
  const on = (box: Box) => [box.x + origin.x, box.y + origin.y, box.width, box.height];
  const rowBox = await boxOf(program, row);
  const page = await boxOf(program, await program.find('.viewport'));
  const watched = [
    // The row's own background, left of its icons: it changes only with the selection.
    ...on({ x: rowBox.x + 6, y: rowBox.y + 8, width: 8, height: rowBox.height - 16 }),
    ...on({ ...page, height: Math.min(page.height, 160) }),
  ];
  const at = on(rowBox);
  const args = [at[0] + at[2] / 2, at[1] + at[3] / 2, 10_000, ...watched].map((v) => String(Math.round(v)));
  return execFileSync(join(root, 'build/click_probe'), args, { encoding: 'utf8' })
    .trim()
    .split(' ')
    .map(Number);
}

const spread = (values: number[]) =>
  `${median(values).toFixed(0)} ms (${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)})`;

const projects: [string, () => StoredProject][] = [
  ['1,000 documents', largeProject],
  ['10 documents', smallProject],
];

describe.skipIf(typeof window !== 'undefined' || !process.env.DISPLAY)('a change of selection', () => {
  bench(
    'in the desktop window',
    async () => {
      const lines = ['', 'figure | median (range), ' + rounds + ' rounds'];
      for (const [name, make] of projects) {
        const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-bench-'));
        writeDesktopFolder(dataHome, make());
        const program = await Program.start(dataHome);
        try {
          await program.session.setRect({ x: 0, y: 0, width: 1320, height: 860 });
          const window = await focusMainWindow(program);
          // A long Binder builds its rows past the first screen after its first frame.
          await sleep(4000);
          await program.run(recorder);
          const shown: number[] = [];
          const own: number[] = [];
          for (let round = 0; round < rounds; round++) {
            const times = await clickRow(program, window, round % 2 ? 'Scene 1.1' : 'Scene 1.2');
            if (times.some((time) => time < 0)) throw new Error('the click showed nothing new on screen');
            shown.push(Math.max(...times));
            await sleep(1000);
            own.push(await lastTime(program));
          }
          const opened: number[] = [];
          const gone: number[] = [];
          for (let round = 0; round < rounds; round++) {
            press('ctrl+k');
            await sleep(800);
            opened.push(await lastTime(program));
            const title = round % 2 ? 'Scene 1.1' : 'Scene 1.3';
            typeKeys(title, 20);
            await sleep(800);
            press('Return');
            await sleep(1000);
            gone.push(await lastTime(program));
            const selected = await program.text('.row.sel .title');
            if (selected !== title) throw new Error(`the palette selected ${selected}, not ${title}`);
          }
          lines.push(
            `${name}: Binder click to the row selected and the new page on screen | ${spread(shown)}`,
            `${name}: Binder click to the page's next frame (its own clock) | ${spread(own)}`,
            `${name}: "Go to anything" key to the palette's frame | ${spread(opened)}`,
            `${name}: Enter on an item in the palette to the frame after it | ${spread(gone)}`,
          );
        } finally {
          await program.close();
          rmSync(dataHome, { recursive: true, force: true });
        }
      }
      console.log(lines.join('\n') + '\n');
    },
    { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 },
  );
});
