// The Binder search on the large project (1,000 documents, about 300,000 words, 200 snapshots) opened
// from browser storage in chromium, on the built page (`npm run build` first): the page's JS heap once
// the project shows, and each key typed into the search field and then deleted again, timed from the
// engine's trace as in editor-latency.bench.ts (the main thread's work from the key to the paint that
// shows it, and the whole span with the wait for the display frame). Goals: every key under 16 ms of
// work, under 50 ms to paint.
import type { Page } from 'playwright-core';
import { afterAll, bench, describe } from 'vitest';
import { useSite } from '../tests/e2e/harness';
import { openProjectPage } from '../tests/e2e/steps';
import { percentile } from './figures';
import { afterPaint, timedKeys, type KeyTiming } from './key-timing';
import { largeProject } from './large-project';

const project = largeProject();
const word = 'harbour';

const site = useSite();
const heaps: number[] = [];
const typed: KeyTiming[] = [];
const deleted: KeyTiming[] = [];

afterAll(() => {
  const mib = (bytes: number) => `${(bytes / 2 ** 20).toFixed(1)} MiB`;
  const ms = (value: number) => `${value.toFixed(1)} ms`;
  const spread = (values: number[]) =>
    `median ${ms(percentile(values, 0.5))}, p99 ${ms(percentile(values, 0.99))}, worst ${ms(Math.max(...values))}`;
  const keys = (name: string, timings: KeyTiming[]) =>
    `${name}, ${timings.length} keys: work ${spread(timings.map((t) => t.work))}; ` +
    `to paint ${spread(timings.map((t) => t.toPaint))}\n` +
    `  work of each key, round by round: ${timings.map((t) => t.work.toFixed(0)).join(' ')} ms`;
  console.log(
    [
      '',
      `JS heap after opening the large project: median ${mib(percentile(heaps, 0.5))} (${heaps.map(mib).join(', ')})`,
      keys(`typing "${word}" into the Binder search`, typed),
      keys('deleting it again, back to the tree', deleted),
      '',
    ].join('\n'),
  );
});

/** The page's JS heap in use after a full garbage collection, in bytes. */
async function heapInUse(page: Page): Promise<number> {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  await cdp.detach();
  return usedSize;
}

const once = { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 };

// The unit project runs every bench file too, in jsdom; this one drives chromium from node only.
describe.skipIf(typeof window !== 'undefined')('Binder search on the large project', () => {
  for (let round = 1; round <= 5; round++) {
    bench(
      `round ${round}: open the project, type "${word}", delete it`,
      async () => {
        const { context, page } = await openProjectPage(site.browser, site.url, project, project.ids.Long);
        await page.locator('.shell .prose').waitFor();
        await afterPaint(page);
        heaps.push(await heapInUse(page));
        await page.locator('#binder-search').click();
        typed.push(...(await timedKeys(page, () => page.keyboard.type(word, { delay: 50 }))));
        deleted.push(
          ...(await timedKeys(page, async () => {
            for (const _ of word) await page.keyboard.press('Backspace', { delay: 50 });
          })),
        );
        await context.close();
      },
      once,
    );
  }
});
