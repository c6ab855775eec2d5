// How long the Compile dialog takes, on a 300,000-word project of 1,000 scenes, from the click on
// "Compile" to the painted preview, and from a click on a format card to its painted preview; in
// chromium driving the built page (`npm run build` first). Goal: under 100 ms each. Every round
// loads the page afresh, so its first opening compiles with nothing kept from earlier compiles.
import type { Page } from 'playwright-core';
import { afterAll, bench, describe } from 'vitest';
import { useSite } from '../tests/e2e/harness';
import { openProjectPage, projectOf, type Outline } from '../tests/e2e/steps';
import { roundsFigure } from './figures';
import { paragraph } from './novel';

const book: Outline = {};
for (let c = 1; c <= 40; c++) {
  const chapter: Outline = {};
  for (let s = 1; s <= 25; s++)
    chapter[`Scene ${c}.${s}`] = [0, 1, 2].map((k) => paragraph(c * 100 + s * 3 + k)).join('');
  book[`Chapter ${c}`] = chapter;
}
const { data, ids } = projectOf(book);

const site = useSite();
const figures: Record<string, number[]> = {};

afterAll(() => {
  const lines = Object.entries(figures).map(([name, times]) => roundsFigure(name, times));
  console.log(['', ...lines, ''].join('\n'));
});

/**
 * Click the element, wait until the preview shows `shown`, then until the frame that shows it is
 * painted (a message posted from the next animation frame arrives after its paint); gives the time.
 */
function clickToPaint(page: Page, target: string, shown: string): Promise<number> {
  return page.evaluate(
    ({ target, shown }) =>
      new Promise<number>((done) => {
        const start = performance.now();
        document.querySelector<HTMLElement>(target)!.click();
        const frame = () =>
          requestAnimationFrame(() => {
            if (!document.querySelector(`[role=dialog] .paper > ${shown}`)) return frame();
            const channel = new MessageChannel();
            channel.port1.onmessage = () => done(performance.now() - start);
            channel.port2.postMessage(null);
          });
        frame();
      }),
    { target, shown },
  );
}

const record = (name: string, time: number) => (figures[name] ??= []).push(time);
const card = (format: string) => `label.fmt:has(input[value="${format}"])`;
const formats = [
  ['reader', '.cp.cp-rd'],
  ['markdown', 'pre.cp-pre'],
  ['plain', 'pre.cp-pre'],
  ['manuscript', '.cp.cp-ms'],
] as const;

// The unit project runs every bench file too, in jsdom; this one drives chromium from node only.
describe.skipIf(typeof window !== 'undefined')('Compile dialog on 300,000 words in 1,000 scenes', () => {
  bench(
    'open, switch formats, reopen',
    async () => {
      const { context, page } = await openProjectPage(site.browser, site.url, data, ids['Scene 1.1']);
      await page.locator('.ed .prose').waitFor();
      const open = 'button[aria-label="Compile"]';
      record(
        'click on Compile to painted preview, first opening',
        await clickToPaint(page, open, '.cp.cp-ms'),
      );
      for (let cycle = 0; cycle < 2; cycle++) {
        for (const [format, shown] of formats) {
          const name = `format card ${format} to painted preview, ${cycle ? 'again' : 'first time'}`;
          record(name, await clickToPaint(page, card(format), shown));
        }
      }
      await page.getByRole('button', { name: 'Done' }).click();
      await page.getByRole('dialog').waitFor({ state: 'detached' });
      record('click on Compile to painted preview, reopening', await clickToPaint(page, open, '.cp.cp-ms'));
      await context.close();
    },
    { iterations: 5, warmupIterations: 0, time: 0, warmupTime: 0 },
  );
});
