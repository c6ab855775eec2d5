// The long views in the desktop window, from the writer's real click (through the X server) to the
// frame that shows them: the Outline of 1,000 items, the Cards view of 300 cards, the Compile
// dialog's first preview of a 300,000-word book and a change of format there. For each it also
// prints when every row is in the page and the longest stretch the page could not answer a key
// meanwhile. Run it with
//   xvfb-run -a -s "-screen 0 1920x1080x24" npx vitest bench --run bench/desktop-views.bench.ts
// after `npm run build` and a build of the test programs.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, bench, describe } from 'vitest';
import { Program, waitFor } from '../tests/desktop/program';
import { clickOn, mainWindow, savePng, screenshot } from '../tests/desktop/x11';
import { writeDesktopFolder } from './desktop-folder';
import { median } from './figures';
import { longBook } from './long-book';

const rounds = 5;
const figures: Record<string, number[]> = {};
const record = (name: string, value: number) => (figures[name] ??= []).push(value);
const folders: string[] = [];

afterAll(() => {
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
  const lines = Object.entries(figures).map(
    ([name, values]) =>
      `${name}: median ${median(values).toFixed(0)} ms, range ${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)} ms (${values.length} runs)`,
  );
  console.log(['', ...lines, ''].join('\n'));
});

// Notes the time of the writer's press, and the longest gap between timer turns after it: how long
// the page could not have answered a key.
const probe = `
  window.probe = { pressed: 0, longest: 0, last: 0, on: false };
  window.addEventListener('pointerdown', (event) => {
    probe.pressed = event.timeStamp; probe.longest = 0; probe.last = performance.now();
    if (probe.on) return;
    probe.on = true;
    (function turn() {
      const now = performance.now();
      probe.longest = Math.max(probe.longest, now - probe.last);
      probe.last = now;
      if (probe.on) setTimeout(turn);
    })();
  }, true);`;

/** Give the time from the last press to just after the frame in which the selector first matches `count` elements. */
function paintedAfterPress(program: Program, selector: string, count: number): Promise<number> {
  return program.session.runAsync<number>(
    `const [selector, count, done] = arguments;
    (function frame() {
      requestAnimationFrame(() => {
        if (document.querySelectorAll(selector).length < count) return frame();
        setTimeout(() => done(performance.now() - probe.pressed));
      });
    })();`,
    selector,
    count,
  );
}

/** Press the element with the pointer and time its view: first screen, every row, longest stall. */
async function timeClick(
  program: Program,
  window: string,
  target: unknown,
  name: string,
  first: string,
  all?: { selector: string; count: number },
): Promise<void> {
  await clickOn(program, window, target);
  record(`${name}: click to first screen painted`, await paintedAfterPress(program, first, 1));
  if (all) {
    await waitFor(
      () =>
        program.run<boolean>(
          'return document.querySelectorAll(arguments[0]).length >= arguments[1]',
          all.selector,
          all.count,
        ),
      'every row',
      120_000,
    );
    record(`${name}: click to every row built`, await paintedAfterPress(program, all.selector, all.count));
  }
  await sleep(300);
  record(`${name}: longest stall after the click`, await program.run<number>('return probe.longest'));
  await program.run('probe.on = false');
}

describe.skipIf(typeof window !== 'undefined' || !process.env.DISPLAY)(
  'long views in the desktop window',
  () => {
    bench(
      'Outline, Cards, Compile',
      async () => {
        const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-views-'));
        folders.push(dataHome);
        writeDesktopFolder(dataHome, longBook());
        const program = await Program.start(dataHome);
        try {
          await program.session.setRect({ x: 0, y: 0, width: 1600, height: 1000 });
          const window = mainWindow(program);
          const tab = async (name: string) =>
            clickOn(program, window, await program.findByText('[role=tab]', name));
          const row = async (title: string) => clickOn(program, window, await program.findRow(title));

          for (let round = 0; round < rounds; round++) {
            // Afresh each round: the Compile dialog's first opening keeps nothing from an earlier one.
            await program.run('location.reload()');
            await sleep(300);
            await program.find('.shell .prose');
            await program.run(probe);
            await sleep(1000);
            await tab('Outline');
            await row('Small');
            await program.find('.scroll .oh');
            await sleep(300);
            await timeClick(
              program,
              window,
              await program.findRow('Manuscript'),
              'Outline of 1,000 items',
              'tbody tr',
            );
            // Time a jump to its end, until its last row is painted there.
            record(
              'Outline of 1,000 items: scrolled to the end, last row painted',
              await program.session.runAsync<number>(
                `const done = arguments[0];
                const start = performance.now();
                document.querySelector('.viewport .scroll').scrollTop = 1e9;
                (function frame() {
                  requestAnimationFrame(() => {
                    const last = document.querySelector('tbody tr:last-child input.ti');
                    if (last?.value !== 'Scene 40.24') return frame();
                    setTimeout(() => done(performance.now() - start));
                  });
                })();`,
              ),
            );
            if (round === 0) console.log('Outline:', savePng(screenshot(window), 'views-outline'));

            await tab('Cards');
            await row('Small');
            await sleep(300);
            await timeClick(
              program,
              window,
              await program.findRow('Board'),
              'Cards of 300 cards',
              'li.card',
              {
                selector: 'li.card',
                count: 300,
              },
            );
            if (round === 0) console.log('Cards:', savePng(screenshot(window), 'views-cards'));

            await tab('Write');
            await row('Scene 1.1');
            await program.find('.shell .prose');
            await sleep(500);
            await timeClick(
              program,
              window,
              await program.find('button[aria-label="Compile"]'),
              'Compile dialog, first preview',
              '[role=dialog] .paper .cp-ms p',
              { selector: '[role=dialog] .paper:not([aria-busy]) .cp-ms', count: 1 },
            );
            if (round === 0) console.log('Compile:', savePng(screenshot(window), 'views-compile'));
            await sleep(1500);
            await timeClick(
              program,
              window,
              await program.findByText('label.fmt .fn', 'Reading copy'),
              'Compile dialog, a change of format',
              '[role=dialog] .paper .cp-rd p',
            );
            await sleep(1500);
            await clickOn(program, window, await program.findByText('label.fmt .fn', 'Standard manuscript'));
            await program.find('[role=dialog] .paper .cp-ms');
            await clickOn(program, window, await program.findByText('button', 'Done'));
            await waitFor(
              () => program.run<boolean>('return !document.querySelector(".scrim")'),
              'the dialog to close',
            );
          }
        } finally {
          await program.close();
        }
      },
      { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 },
    );
  },
);
