// A writer adds documents one after another with Alt+N, each named with Enter in its rename field,
// in a short project and in the 1,000-document one: in chromium and in the desktop window (real X
// keys through xdotool). Per new document, from its key to the end of the page's work on it (the
// key's task, the store's change and every effect it sets off, editor included) and to the painted
// frame that shows its row; the Enter to its frame; and the whole loop's time per document with the
// page's busy time in it, outline writes included (in the desktop window the driver's own polls
// count there too). Run it with
//   xvfb-run -a -s "-screen 0 1920x1080x24" npx vitest bench --run bench/adding.bench.ts
// after `npm run build` and a build of the test programs (scripts/test.sh does both).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, bench, describe } from 'vitest';
import { newNode } from '../frontend/core/model';
import { newProjectSkeleton } from '../frontend/core/templates';
import { launchBrowser, serveDist } from '../tests/e2e/harness';
import { openProjectPage } from '../tests/e2e/steps';
import { Program, waitFor } from '../tests/desktop/program';
import { focusMainWindow, press } from '../tests/desktop/x11';
import { writeDesktopFolder, type StoredProject } from './desktop-folder';
import { median } from './figures';
import { largeProject } from './large-project';

const adds = Number(process.env.ADDING_COUNT ?? 30);

/** A short project, as a writer starts one: two chapters of three scenes. */
function smallProject(): StoredProject {
  const { meta, add, draft, contents } = newProjectSkeleton('The Short Book', 'Ana Reyes');
  let last = '';
  for (let c = 1; c <= 2; c++) {
    const chapter = add(newNode('folder', `Chapter ${c}`), draft);
    for (let s = 1; s <= 3; s++) {
      last = add(newNode('text', `Scene ${c}.${s}`), chapter).id;
      contents[last] = `<p>Scene ${c}.${s} begins with the tide.</p>`;
    }
  }
  return { meta, contents, snaps: {}, selected: last };
}

/** The large project with a scene of its last chapter selected, so that the new documents go there. */
function nearThousand(): StoredProject {
  const project = largeProject();
  const scene = Object.values(project.meta.nodes).find((node) => node.title === 'Scene 8.50')!;
  return { ...project, selected: scene.id };
}

const projects: [string, () => StoredProject][] = [
  ['a short project (11 items)', smallProject],
  ['1,000 documents', nearThousand],
];

// Installed in the page: times each Alt+N from its keydown to the end of the page's work on it (a
// window listener added after the program's own runs once that and its effects are done) and to the
// frame painted after its rename field shows; and each Enter that names the new document, to its
// frame. Beside them, the page's busy time: how far each timer turn came late.
const addTimer = `
  window.addTimes = [];
  window.nameTimes = [];
  let began = 0;
  const painted = (then) => requestAnimationFrame(() => setTimeout(then));
  window.addEventListener('keydown', (event) => {
    began = performance.now();
    const start = began;
    if (event.key === 'Enter') painted(() => window.nameTimes.push(performance.now() - start));
  }, true);
  window.addEventListener('keydown', (event) => {
    if (event.code !== 'KeyN' || !event.altKey) return;
    const start = began;
    const work = performance.now() - start;
    painted(() =>
      window.addTimes.push({ work, paint: performance.now() - start, field: !!document.querySelector('input.rename') }));
  });
  window.busy = 0;
  let last = performance.now();
  (function probe() {
    const now = performance.now();
    window.busy += Math.max(0, now - last - 5);
    last = now;
    setTimeout(probe);
  })();`;

interface AddTime {
  work: number;
  paint: number;
  field: boolean;
}

/** What the page noted: each Alt+N, each Enter, and its busy time so far. */
interface Noted {
  adds: AddTime[];
  names: number[];
  busy: number;
}

const readNoted = 'return { adds: window.addTimes, names: window.nameTimes, busy: window.busy }';

/** The first and last five adds, the names, and the loop's time and busy time per document. */
interface Figures {
  first: AddTime[];
  last: AddTime[];
  names: number[];
  loop: number;
  busy: number;
}

const results: [string, string, Figures][] = [];
const range = (values: number[]) =>
  `${median(values).toFixed(1)} ms (${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)})`;

afterAll(() => {
  if (results.length === 0) return;
  console.log(`\nAdding ${adds} documents one after another (Alt+N, then Enter), per new document:`);
  for (const [engine, project, { first, last, names, loop, busy }] of results) {
    const all = [...first, ...last];
    if (all.some((time) => !time.field)) console.log(`  ${engine}, ${project}: a rename field did not show`);
    console.log(
      [
        `  ${engine}, ${project}:`,
        `    Alt+N: page work ${range(all.map((t) => t.work))}, to paint ${range(all.map((t) => t.paint))}`,
        `      (first five: work ${range(first.map((t) => t.work))}; last five: ${range(last.map((t) => t.work))})`,
        `    Enter in the rename field, to paint: ${range(names)}`,
        `    the loop: ${loop.toFixed(0)} ms per document, the page busy ${busy.toFixed(0)} ms of it`,
      ].join('\n'),
    );
  }
});

/** Add documents in a loop, each named with Enter once its row is painted; give the figures. */
async function addLoop(
  key: (name: 'Alt+N' | 'Enter') => Promise<void> | void,
  noted: () => Promise<Noted>,
): Promise<Figures> {
  const started = Date.now();
  for (let i = 0; i < adds; i++) {
    await key('Alt+N');
    await waitFor(async () => (await noted()).adds.length > i, 'the new row painted', 60_000);
    await key('Enter');
    await waitFor(async () => (await noted()).names.length > i, 'the name painted', 60_000);
  }
  const loop = (Date.now() - started) / adds;
  const { adds: times, names, busy } = await noted();
  return { first: times.slice(0, 5), last: times.slice(-5), names, loop, busy: busy / adds };
}

const once = { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 };

describe('adding documents', () => {
  bench(
    'in chromium',
    async () => {
      const served = await serveDist();
      const browser = await launchBrowser();
      try {
        for (const [name, make] of projects) {
          const project = make();
          const { context, page } = await openProjectPage(browser, served.url, project, project.selected);
          await page.locator('.prose').first().waitFor();
          await sleep(2000);
          await page.evaluate(addTimer);
          const noted = () => page.evaluate(`(() => { ${readNoted} })()`) as Promise<Noted>;
          results.push(['chromium', name, await addLoop((key) => page.keyboard.press(key), noted)]);
          await context.close();
        }
      } finally {
        await browser.close();
        await served.close();
      }
    },
    once,
  );

  bench.skipIf(!process.env.DISPLAY)(
    'in the desktop window',
    async () => {
      for (const [name, make] of projects) {
        const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-adding-'));
        writeDesktopFolder(dataHome, make());
        const program = await Program.start(dataHome);
        try {
          await program.find('.prose');
          await sleep(3000);
          await focusMainWindow(program);
          await program.run(addTimer);
          const keys = { 'Alt+N': 'alt+n', Enter: 'Return' };
          results.push([
            'desktop',
            name,
            await addLoop(
              (key) => press(keys[key]),
              () => program.run<Noted>(readNoted),
            ),
          ]);
        } finally {
          await program.close();
          rmSync(dataHome, { recursive: true, force: true });
        }
      }
    },
    once,
  );
});
