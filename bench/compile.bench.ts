// Compiles a 150,000-word novel of 300 scenes in 30 chapters into each format, inside chromium:
// the Compile dialog recompiles on every change, so each format should take well under 100 ms.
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
  const words = await page.evaluate(() => (window as unknown as { novel: { words: number } }).novel.words);
  console.log(`novel: ${words} words`);
});

afterAll(async () => {
  await browser?.close();
});

interface Novel {
  compileNovel(format: CompileFormatId, edited: boolean): number;
}

// "recompile" is the dialog's case: one change, the rest as before. "every scene edited" is the
// first compile of a session, with nothing to reuse.
describe.each([
  ['recompile', false],
  ['every scene edited', true],
])('compile a 150,000-word novel in chromium: %s', (_name, edited) => {
  for (const format of ['manuscript', 'reader', 'markdown', 'plain'] as CompileFormatId[]) {
    bench(
      format,
      async () => {
        await page.evaluate(
          ([id, fresh]) => (window as unknown as { novel: Novel }).novel.compileNovel(id, fresh),
          [format, edited] as const,
        );
      },
      { iterations: 20, warmupIterations: 3 },
    );
  }
});
