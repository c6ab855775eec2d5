// The whole program's figures on a large generated project (1,000 documents, about 300,000 words,
// 200 snapshots), printed as one table: the desktop program (WebKitGTK) driven through WebKitWebDriver
// on an X display, and the page in chromium for browser storage. Run it with
//   xvfb-run -a -s "-screen 0 1920x1080x24" npx vitest bench --run bench/whole-program.bench.ts
// after `npm run build` and a build of the test programs (scripts/test.sh does both).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { build, type Rollup } from 'vite';
import { afterAll, bench, describe } from 'vitest';
import { projectKey, storageKeyPrefix } from '../frontend/core/storage/backend';
import { launchBrowser, openPage, serveDist } from '../tests/e2e/harness';
import { appId, Program, toEnd, waitFor } from '../tests/desktop/program';
import { writeDesktopFolder } from './desktop-folder';
import { percentile } from './figures';
import { paintedWhen, stallProbe } from './page-timing';
import { childrenOf, processStart, pss } from './processes';
import { largeProject } from './large-project';

const project = largeProject();
const documents = Object.keys(project.contents).length;
const words = Object.values(project.meta.nodes).reduce((sum, node) => sum + node.words, 0);
const snapshots = Object.values(project.snaps).reduce((sum, list) => sum + list.length, 0);

const rows: [string, string, string][] = [];
const record = (what: string, figure: string, goal = '') => rows.push([what, figure, goal]);

const ms = (value: number) => `${value.toFixed(1)} ms`;
const spread = (values: number[]) =>
  `median ${ms(percentile(values, 0.5))}, p99 ${ms(percentile(values, 0.99))}`;

/** The page's time since its navigation began, once the workspace shows; polled every 10 ms. */
async function workspaceShownAt(program: Program): Promise<{ page: number; epoch: number }> {
  return waitFor(
    () =>
      program
        .run<{ page: number; epoch: number } | null>(
          `return document.querySelector('.shell .prose') ? { page: performance.now(), epoch: Date.now() } : null`,
        )
        .catch(() => null),
    'the workspace',
    60_000,
  );
}

/** The memory of the host process and of the web engine's processes it started. */
function memoryOf(host: number): string {
  const figures = [`host ${pss(host).toFixed(0)} MiB`];
  for (const child of childrenOf(host)) figures.push(`${child.name} ${pss(child.pid).toFixed(0)} MiB`);
  return figures.join(', ');
}

// Times each key from its keydown to the end of the editor's work on it (the input event handled)
// and to just after the frame that shows it.
const keyTimer = `
  window.keyTimes = [];
  window.scriptTimes = [];
  let start = 0;
  document.addEventListener('keydown', () => {
    start = performance.now();
    const began = start;
    requestAnimationFrame(() => setTimeout(() => window.keyTimes.push(performance.now() - began)));
  }, true);
  document.addEventListener('input', () => queueMicrotask(() => window.scriptTimes.push(performance.now() - start)));`;

/** Type one key at a time into the element; give each key's time to paint and its script time. */
async function keystrokes(
  program: Program,
  element: Parameters<Program['type']>[0],
  text: string,
): Promise<{ paint: number[]; script: number[] }> {
  await program.type(element, toEnd);
  await program.run('window.keyTimes = []; window.scriptTimes = []');
  for (const key of text) await program.type(element, key);
  await sleep(100);
  return program.run('return { paint: window.keyTimes, script: window.scriptTimes }');
}

const keyFigure = ({ paint, script }: { paint: number[]; script: number[] }) =>
  `${spread(paint)} (script ${spread(script)})`;

/** Time a click that opens a long list: to its first screen painted, to all of its rows built, and the longest stall. */
async function timeList(
  program: Program,
  click: () => Promise<void>,
  rows: string,
  expected: number,
): Promise<{ first: number; all: number; stall: number }> {
  await program.run(stallProbe);
  const start = await program.run<number>('return performance.now()');
  await click();
  const first = (await paintedWhen(program, rows, 1)) - start;
  // A long build outlasts one script's time limit: wait from here, then for its frame.
  await waitFor(
    () =>
      program.run<boolean>(
        'return document.querySelectorAll(arguments[0]).length >= arguments[1]',
        rows,
        expected,
      ),
    'every row',
    180_000,
  );
  const all = (await paintedWhen(program, rows, expected)) - start;
  const stall = await program.run<number>('stalls.on = false; return stalls.longest');
  return { first, all, stall };
}

/** Bundle the page's compile module as one script that defines `compileEngine`. */
async function compileBundle(): Promise<string> {
  const output = (await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      write: false,
      minify: false,
      lib: {
        entry: resolve(import.meta.dirname, '../frontend/core/compile.ts'),
        formats: ['iife'],
        name: 'compileEngine',
      },
    },
  })) as Rollup.RollupOutput[];
  return output[0]!.output[0].code;
}

const once = { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 };
const folders: string[] = [];

afterAll(() => {
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
  if (rows.length === 0) return;
  const width = [0, 1, 2].map((i) => Math.max(...rows.map((row) => row[i].length), 6));
  const line = (row: string[]) => row.map((cell, i) => cell.padEnd(width[i])).join(' | ');
  console.log(
    [
      '',
      `Large project: ${documents} documents, ${words.toLocaleString('en')} words, ${snapshots} snapshots`,
      line(['figure', 'value', 'goal']),
      width.map((w) => '-'.repeat(w)).join('-|-'),
      ...rows.map(line),
      '',
    ].join('\n'),
  );
});

describe.skipIf(typeof window !== 'undefined' || !process.env.DISPLAY)('the whole program', () => {
  bench(
    'the desktop program',
    async () => {
      // First start: the sample behind the welcome dialog.
      const empty = mkdtempSync(join(tmpdir(), 'tessaline-bench-'));
      folders.push(empty);
      const starts: number[] = [];
      for (let run = 0; run < 3; run++) {
        rmSync(join(empty, appId), { recursive: true, force: true });
        const program = await Program.start(empty);
        starts.push((await workspaceShownAt(program)).epoch - processStart(program.pid()));
        if (run === 2) {
          record('memory (PSS) at first start, the sample shown', memoryOf(program.pid()), '< 250 MiB');
          // The floor of this way of timing keys: a short document of the sample.
          await program.click(await program.findByText('button', 'Keep the sample'));
          await program.run(keyTimer);
          const small = await keystrokes(program, '.prose', 'and the tide came in over the stones');
          record('keystroke to paint, a short sample document (the floor)', keyFigure(small), 'p99 < 16 ms');
        }
        await program.close();
      }
      record(
        'desktop start to workspace shown (first start, sample)',
        ms(percentile(starts, 0.5)),
        'first content < 700 ms',
      );

      const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-bench-'));
      folders.push(dataHome);
      writeDesktopFolder(dataHome, project);
      const program = await Program.start(dataHome);
      try {
        record(
          'desktop start to workspace shown (large project)',
          ms((await workspaceShownAt(program)).epoch - processStart(program.pid())),
        );
        const opens: number[] = [];
        for (let run = 0; run < 3; run++) {
          await program.run('location.reload()');
          await sleep(200);
          opens.push((await workspaceShownAt(program)).page);
        }
        record(
          'open the large project from the desktop folder (page load to workspace)',
          ms(percentile(opens, 0.5)),
        );

        record('memory (PSS) after opening the large project', memoryOf(program.pid()), '< 250 MiB');

        await program.run(keyTimer);
        const long = await keystrokes(program, '.prose', 'and the tide came in over the stones '.repeat(3));
        record('keystroke to paint, 20,000-word document', keyFigure(long), 'p99 < 16 ms');

        const stackRow = await program.findRow('Stack');
        const stack200 = await timeList(program, () => program.click(stackRow), '.sec .prose', 200);
        record('open the 200-scene stack: click to first screen painted', ms(stack200.first), '< 500 ms');
        record('open the 200-scene stack: click to every section built', ms(stack200.all));
        record('open the 200-scene stack: longest stall while it is built', ms(stack200.stall));
        const last = await program.run<unknown>(
          'return [...document.querySelectorAll(".sec .prose")].at(-1)',
        );
        await program.run('arguments[0].scrollIntoView()', last);
        const stack = await keystrokes(
          program,
          last as never,
          'and the tide came in over the stones '.repeat(3),
        );
        record('keystroke to paint, last scene of the 200-scene stack', keyFigure(stack), 'p99 < 16 ms');

        // What one autosave does: compact JSON, the write of the ".tmp" file, and its rename.
        const saves = await program.session.runAsync<Record<string, number | string>>(
          `const [doc, done] = arguments;
          (async () => {
            const links = [...document.querySelectorAll('link[rel=modulepreload]')].map((link) => link.href);
            let files;
            for (const href of links) {
              const loaded = await import(href);
              files ??= Object.values(loaded).find((value) => typeof value?.writeTextFile === 'function');
            }
            const at = { baseDir: 'appdata' };
            const both = { oldPathBaseDir: 'appdata', newPathBaseDir: 'appdata' };
            const outline = await files.readTextFile('projects/main/project.json', at);
            // Files of their own, so that the page's own autosave cannot interleave.
            await files.mkdir('bench', { ...at, recursive: true });
            const time = async (path, value) => {
              const times = [];
              for (let i = 0; i < 20; i++) {
                const start = performance.now();
                await files.writeTextFile(path + '.tmp', JSON.stringify(value), at);
                await files.rename(path + '.tmp', path, both);
                times.push(performance.now() - start);
              }
              return times.sort((a, b) => a - b)[10];
            };
            const html = JSON.parse(await files.readTextFile('projects/main/docs/' + doc + '.json', at)).html;
            done({
              document: await time('bench/doc.json', { html }),
              outline: await time('bench/project.json', JSON.parse(outline)),
              outlineSize: outline.length,
            });
          })().catch((error) => done({ error: String(error) }));`,
          Object.keys(project.contents)[5],
        );
        if (saves.error) throw new Error(String(saves.error));
        record('autosave of one document (300 words): JSON, write .tmp, rename', ms(Number(saves.document)));
        record(
          `autosave of the outline (${(Number(saves.outlineSize) / 1024).toFixed(0)} KiB)`,
          ms(Number(saves.outline)),
        );

        await program.click('#binder-search');
        const search = await keystrokes(program, '#binder-search', 'harbour');
        record('Binder search, keystroke to paint (7 keys)', spread(search.paint));
        await program.run(
          'document.querySelector("#binder-search").value = ""; document.querySelector("#binder-search").dispatchEvent(new Event("input"))',
        );

        // The Outline of a small folder first: the time is then the big table's alone, not the Write
        // view's teardown of the whole Manuscript as a stack.
        await program.clickRow('Chapter 1');
        await program.click(await program.findByText('[role=tab]', 'Outline'));
        await program.find('tbody tr');
        const manuscriptRow = await program.findRow('Manuscript');
        // Only the rows near the screen are built.
        const outline = await timeList(program, () => program.click(manuscriptRow), 'tbody tr', 1);
        record(
          'Outline view of the Manuscript (1009 rows): click to first screen painted',
          ms(outline.first),
          '< 500 ms',
        );
        record(
          'Outline view of the Manuscript (1009 rows): longest stall while it is built',
          ms(outline.stall),
        );
        // The board of the 200-scene folder, after a small folder's board.
        await program.clickRow('Chapter 1');
        await program.click(await program.findByText('[role=tab]', 'Cards'));
        await program.find('li.card');
        const stackRowForCards = await program.findRow('Stack');
        const cards = await timeList(program, () => program.click(stackRowForCards), 'li.card', 200);
        record(
          'Cards view of the 200-scene folder: click to first screen painted',
          ms(cards.first),
          '< 500 ms',
        );
        record('Cards view of the 200-scene folder: click to every card built', ms(cards.all));
        await program.click(await program.findByText('[role=tab]', 'Write'));
        // The whole Manuscript as one stack, then back to one chapter.
        await program.clickRow('Chapter 1');
        await waitFor(
          () => program.run<boolean>('return document.querySelectorAll(".sec").length === 100'),
          'chapter',
        );
        const whole = await timeList(program, () => program.click(manuscriptRow), '.sec .prose', documents);
        record(
          `the Manuscript as one stack (${documents} sections): click to first screen painted`,
          ms(whole.first),
          '< 1 s',
        );
        record(
          `the Manuscript as one stack (${documents} sections): click to every section built`,
          ms(whole.all),
        );
        record(
          `the Manuscript as one stack (${documents} sections): longest stall while it is built`,
          ms(whole.stall),
        );
        record('memory (PSS) with the whole Manuscript as a stack', memoryOf(program.pid()));
        await program.clickRow('Chapter 1');
        await sleep(3000);
        record(
          'memory (PSS) back on one chapter after the Outline, Cards and two stacks',
          memoryOf(program.pid()),
          '< 350 MiB',
        );
        await program.clickRow('Stack');

        // The compile engine alone, in the same engine: the page's compile module bundled on its own.
        await program.run(`${await compileBundle()}; window.compileEngine = compileEngine;`);
        const engine = await program.run<Record<string, number>>(
          `const [meta, contents, words] = arguments;
           const times = {};
           for (const format of ['manuscript', 'reader', 'markdown', 'plain']) {
             meta.compile.format = format;
             const runs = [];
             for (let i = 0; i < 3; i++) {
               const start = performance.now();
               window.compileEngine.compileManuscript(meta, contents, words);
               runs.push(performance.now() - start);
             }
             times[format] = runs.sort((a, b) => a - b)[1];
           }
           return times;`,
          project.meta,
          project.contents,
          words,
        );
        for (const [format, time] of Object.entries(engine))
          record(`compile engine alone, ${format} (median of 3)`, ms(time), '< 100 ms');

        const painted = () =>
          program.session.runAsync<number>(
            'requestAnimationFrame(() => setTimeout(() => arguments[0](performance.now())))',
          );
        await program.click('button[aria-label="Compile"]');
        await program.find('[role=dialog] .preview');
        for (const format of ['Reading copy', 'Markdown', 'Plain text', 'Standard manuscript']) {
          const label = await program.findByText('label.fmt .fn', format);
          const start = await program.run<number>('return performance.now()');
          await program.click(label);
          record(`compile, ${format}: click to preview painted`, ms((await painted()) - start), '< 100 ms');
        }
      } finally {
        await program.close();
      }
    },
    once,
  );

  bench(
    'the page in chromium with browser storage',
    async () => {
      const server = await serveDist();
      const browser = await launchBrowser();
      try {
        const { page } = await openPage(browser, server.url);
        const records: [string, unknown][] = [
          [projectKey, { ...project.meta, ui: { selected: project.ids.Long } }],
          ...Object.entries(project.contents).map(([id, html]): [string, unknown] => [
            `${projectKey}/doc/${id}`,
            { html },
          ]),
          ...Object.entries(project.snaps).map(([id, list]): [string, unknown] => [
            `${projectKey}/snap/${id}`,
            { list },
          ]),
        ];
        await page.evaluate(
          ({ prefix, records }) => {
            localStorage.clear();
            for (const [key, value] of records) localStorage.setItem(prefix + key, JSON.stringify(value));
          },
          { prefix: storageKeyPrefix, records },
        );
        const opens: number[] = [];
        for (let run = 0; run < 3; run++) {
          await page.reload();
          await page.locator('.shell .prose').first().waitFor();
          opens.push(await page.evaluate(() => performance.now()));
        }
        record(
          'open the large project from browser storage (chromium, page load to workspace)',
          ms(percentile(opens, 0.5)),
        );
      } finally {
        await browser.close();
        await server.close();
      }
    },
    once,
  );
});
