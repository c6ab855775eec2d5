// Typing into a 43,000-word document in the desktop window, with real X key events, beside a bare
// editable element holding the same text in the same web view (the workspace set aside meanwhile),
// three rounds each, interleaved. Run it with
//   xvfb-run -a -s "-screen 0 1920x1080x24" npx vitest bench --run bench/desktop-typing.bench.ts
// after `npm run build` and a build of the test programs. Each key is timed in the page, from its
// keydown: the work is the key's handling (up to the end of the tasks its input event queued) plus
// the frame that shows it (from the frame's start to just after its paint); beside it the whole
// span from keydown to that paint, with the waits between.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, bench, describe } from 'vitest';
import { Program, waitFor } from '../tests/desktop/program';
import { clickOn, focusMainWindow, press, typeKeys } from '../tests/desktop/x11';
import { writeDesktopFolder } from './desktop-folder';
import { percentile } from './figures';
import { longest, typedText, typingProject } from './typing-project';

interface Key {
  work: number;
  handling: number;
  frame: number;
  toPaint: number;
}

const keyTimer = `
  window.keyTimes = [];
  let key = null;
  addEventListener('keydown', () => {
    const timing = { start: performance.now(), handled: 0 };
    key = timing;
    requestAnimationFrame(() => {
      const frame = performance.now();
      setTimeout(() => {
        const painted = performance.now();
        const handled = timing.handled || frame;
        keyTimes.push({
          work: handled - timing.start + painted - frame,
          handling: handled - timing.start,
          frame: painted - frame,
          toPaint: painted - timing.start,
        });
      });
    });
  }, true);
  addEventListener('input', () => {
    const timing = key;
    queueMicrotask(() => { if (timing) timing.handled = performance.now(); });
  });`;

// The bare element: the same text, in the page's default style, where the workspace was.
const bareElement = `
  const bare = document.createElement('div');
  bare.id = 'bare';
  bare.contentEditable = 'true';
  bare.style.cssText = 'max-width: 40rem; margin: auto; display: none';
  bare.innerHTML = arguments[0];
  document.body.append(bare);`;

const show = (which: 'program' | 'bare') =>
  `document.getElementById('app').style.display = ${which === 'bare' ? "'none'" : "''"};
   document.getElementById('bare').style.display = ${which === 'bare' ? "''" : "'none'"};`;

const folders: string[] = [];
const figures: string[] = [];

afterAll(() => {
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
  console.log(['', ...figures, ''].join('\n'));
});

const spread = (values: number[]) =>
  `median ${percentile(values, 0.5).toFixed(1)} ms, p99 ${percentile(values, 0.99).toFixed(1)} ms`;

/** Press the editable element, go to its end, and type the text with X key events; give each key's times. */
async function typeInto(program: Program, window: string, selector: string): Promise<Key[]> {
  // The element is taller than the window: press on its last paragraph.
  const last = await program.run<unknown>(
    `return document.querySelector(arguments[0]).lastElementChild`,
    selector,
  );
  await clickOn(program, window, last);
  press('ctrl+End');
  await sleep(300);
  await program.run('window.keyTimes = []');
  typeKeys(typedText, 30);
  // The page may still be working through keys the X server has long delivered.
  let count = -1;
  for (;;) {
    await sleep(500);
    const now = await program.run<number>('return window.keyTimes.length');
    if (now === count) break;
    count = now;
  }
  return program.run<Key[]>('return window.keyTimes');
}

describe.skipIf(typeof window !== 'undefined' || !process.env.DISPLAY)('typing in the desktop window', () => {
  bench(
    'a 43,000-word document beside a bare editable element',
    async () => {
      const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-bench-'));
      folders.push(dataHome);
      const { data, ids } = typingProject;
      writeDesktopFolder(dataHome, {
        meta: data.meta,
        contents: data.contents,
        snaps: {},
        selected: ids.Longest,
      });
      const program = await Program.start(dataHome);
      try {
        await program.find('.shell .prose');
        await program.run(keyTimer);
        await program.run(bareElement, longest);
        const window = await focusMainWindow(program);
        const timings = { program: [] as Key[], bare: [] as Key[] };
        for (let round = 0; round < 3; round++) {
          timings.program.push(...(await typeInto(program, window, '.shell .prose')));
          await program.run(show('bare'));
          timings.bare.push(...(await typeInto(program, window, '#bare')));
          await program.run(show('program'));
        }
        await waitFor(async () => (await program.saveState()) === 'Saved', '"Saved"');
        for (const [name, keys] of Object.entries(timings))
          figures.push(
            `${name === 'bare' ? 'the same text in a bare editable element' : '43,000-word document'}, ${keys.length} keys: ` +
              `work ${spread(keys.map((k) => k.work))} (handling ${spread(keys.map((k) => k.handling))}, ` +
              `frame ${spread(keys.map((k) => k.frame))}; keydown to paint ${spread(keys.map((k) => k.toPaint))})`,
          );
      } finally {
        await program.close();
      }
    },
    { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 },
  );
});
