// Compiles a 150,000-word novel of 300 scenes and a 300,000-word one of 1,000 scenes into each format,
// inside chromium: the Compile dialog recompiles on every change, so each format should take well
// under 100 ms.
// (jsdom's HTML parser is many times slower than a web engine's and would measure jsdom.)
import { resolve } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { build, type Rollup } from 'vite';
import { afterAll, beforeAll, bench, describe } from 'vitest';
import { launchBrowser } from '../tests/e2e/harness';
import type { CompileFormatId } from '../frontend/core/types';

let browser: Browser;
let page: Page;

async function bundle(): Promise<string> {
  const output = (await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      write: false,
      minify: false,
      lib: { entry: resolve(import.meta.dirname, 'novel.ts'), formats: ['iife'], name: 'novel' },
    },
  })) as Rollup.RollupOutput[];
  return output[0].output[0].code;
}

beforeAll(async () => {
  const code = await bundle();
  browser = await launchBrowser();
  page = await browser.newPage();
  await page.setContent('<!doctype html><title>compile</title>');
  await page.addScriptTag({ content: code });
  const sizes = await page.evaluate(
    () => (window as unknown as { novel: { sizes: Record<string, number> } }).novel.sizes,
  );
  for (const [name, words] of Object.entries(sizes)) console.log(`${name}: ${words} words`);
});

afterAll(async () => {
  await browser?.close();
});

interface Novel {
  compileNovel(name: string, format: CompileFormatId, edited: boolean): number;
}

// "recompile" is the dialog's case: one change, the rest as before. "every scene edited" is the
// first compile of a session, with nothing to reuse.
describe.each([
  ['150,000 words in 300 scenes', 'recompile', false],
  ['150,000 words in 300 scenes', 'every scene edited', true],
  ['300,000 words in 1,000 scenes', 'recompile', false],
  ['300,000 words in 1,000 scenes', 'every scene edited', true],
])('compile a novel of %s in chromium: %s', (name, _case, edited) => {
  for (const format of ['manuscript', 'reader', 'markdown', 'plain'] as CompileFormatId[]) {
    bench(
      format,
      async () => {
        await page.evaluate(
          ([size, id, fresh]) => (window as unknown as { novel: Novel }).novel.compileNovel(size, id, fresh),
          [name, format, edited] as const,
        );
      },
      { iterations: 20, warmupIterations: 3 },
    );
  }
});
