// Keystroke-to-paint latency while typing into a 20,000-word document, into a 43,000-word one beside a
// bare editable element holding the same text in the same engine, and into the last section of a
// 200-scene stack (100,000 words), and the time the Write view takes to open that stack, in chromium
// driving the built page (`npm run build` first). Goals: p99 under 16 ms, the page's work per key in the
// 43,000-word document under 4 ms and within 1.5 times the bare element's, the stack open under 1.5 s.
// The engine's trace times each key: the main figure is the page's work from the key reaching the
// page to the end of the paint that shows it (the main thread's busy time: handling the key, then the
// frame's style, layout and paint); beside it, the same span with the idle wait for the display frame
// (headless chromium draws about 60 frames a second whatever it is told, so that wait alone reaches
// 16 ms, however little the page does).
import type { Page } from 'playwright-core';
import { afterAll, bench, describe } from 'vitest';
import { useSite } from '../tests/e2e/harness';
import { openProjectPage } from '../tests/e2e/steps';
import { percentile } from './figures';
import { afterPaint, timedKeys, type KeyTiming } from './key-timing';
import { longest, typedText, typingProject } from './typing-project';

const { data, ids } = typingProject;

const site = useSite();
const figures: string[] = [];

afterAll(() => console.log(['', ...figures, ''].join('\n')));

/** Type at the end of the editor, one key at a time, and time each key from key press to paint. */
async function keystrokeTimings(page: Page, editor: string): Promise<KeyTiming[]> {
  await page.locator(editor).scrollIntoViewIfNeeded();
  await page.locator(editor).click();
  await page.keyboard.press('Control+End');
  return timedKeys(page, () => page.keyboard.type(typedText, { delay: 30 }));
}

function report(name: string, timings: KeyTiming[]): void {
  const figure = (values: number[]) =>
    `median ${percentile(values, 0.5).toFixed(1)} ms, p99 ${percentile(values, 0.99).toFixed(1)} ms`;
  figures.push(
    `${name}, ${timings.length} keys: keystroke to paint ${figure(timings.map((t) => t.work))}` +
      ` (with the wait for the display frame: ${figure(timings.map((t) => t.toPaint))})`,
  );
}

const once = { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 };

// The unit project runs every bench file too, in jsdom; this one drives chromium from node only.
describe.skipIf(typeof window !== 'undefined')('editor latency', () => {
  bench(
    'typing into a 20,000-word document',
    async () => {
      const { context, page } = await openProjectPage(site.browser, site.url, data, ids.Long);
      report('20,000-word document', await keystrokeTimings(page, '.ed .prose'));
      await context.close();
    },
    once,
  );

  bench(
    'typing into a 43,000-word document, and into a bare editable element holding the same text',
    async () => {
      // One after the other, three rounds each, so that a busy machine weighs on both alike.
      const program: KeyTiming[] = [];
      const bare: KeyTiming[] = [];
      const { context, page } = await openProjectPage(site.browser, site.url, data, ids.Longest);
      const plain = await site.browser.newPage({ viewport: { width: 1320, height: 860 } });
      await plain.setContent(
        `<div contenteditable="true" style="max-width: 40rem; margin: auto">${longest}</div>`,
      );
      for (let round = 0; round < 3; round++) {
        program.push(...(await keystrokeTimings(page, '.ed .prose')));
        bare.push(...(await keystrokeTimings(plain, '[contenteditable]')));
      }
      report('43,000-word document', program);
      report('the same text in a bare editable element', bare);
      await plain.close();
      await context.close();
    },
    once,
  );

  bench(
    'opening a 200-scene stack and typing into its last section',
    async () => {
      const { context, page } = await openProjectPage(site.browser, site.url, data, ids.Start);
      await page.locator('.ed .prose').waitFor();
      const times: number[] = [];
      const firsts: number[] = [];
      for (let round = 0; round < 5; round++) {
        const row = page.locator(`[data-binder-row="${round % 2 ? ids.Start : ids.Stack}"]`);
        if (round % 2) {
          await row.click();
          continue;
        }
        const start = await page.evaluate(() => performance.now());
        await row.click();
        await page.locator('.sec .prose').first().waitFor();
        firsts.push((await afterPaint(page)) - start);
        await page.locator('.sec .prose').nth(199).waitFor();
        times.push((await afterPaint(page)) - start);
      }
      const list = (values: number[]) => values.map((t) => t.toFixed(0)).join(', ');
      figures.push(
        `200-scene stack: first screen painted in ${list(firsts)} ms, every section in ${list(times)} ms`,
      );
      report('last section of the stack', await keystrokeTimings(page, '.sec:last-of-type .prose'));
      await context.close();
    },
    once,
  );
});
