// How long the Outline of a 1,000-item folder and the Cards view of 300 cards take to render in
// chromium, on the built page (run `npm run build` first). Each round selects a one-item folder in
// the Binder, then the big one; the figures printed at the end are the page's own measure of the
// second click: the view's update, style and layout, to its first screen and to all of its rows (the
// Outline builds only its rows near the screen: to its last row, scrolled to the end).
// Vitest's table adds the first click and the round trip to the browser.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, bench, describe } from 'vitest';
import { useSite, type PageSession } from '../tests/e2e/harness';
import { openProjectPage, projectOf, type Outline } from '../tests/e2e/steps';
import { roundsFigure } from './figures';

const scene = '<p>The tide came in over the salt pans and the carts turned back.</p>';

const big: Outline = {};
for (let c = 1; c <= 50; c++) {
  const chapter: Outline = {};
  for (let s = 1; s <= 19; s++) chapter[`Scene ${c}.${s}`] = scene;
  big[`Chapter ${c}`] = chapter;
}
const board: Outline = {};
for (let s = 1; s <= 300; s++) board[`Card ${s}`] = scene;

const { data, ids } = projectOf({ Small: { Lone: scene }, Big: big, Board: board });

const site = useSite();
let session: PageSession;
const figures: Record<string, number[]> = {};

beforeAll(async () => {
  session = await openProjectPage(site.browser, site.url, data, ids.Lone);
});

afterAll(async () => {
  for (const [name, times] of Object.entries(figures)) console.log(roundsFigure(name, times));
  await session?.context.close();
});

/**
 * Select the small folder, then time selecting the big one until its first screen and then all of
 * its rows are laid out; or, for a list that builds only its rows near the screen, until its last
 * row is, scrolled to the end.
 */
function renderFolder(
  page: Page,
  folder: string,
  rows: string,
  expected: number,
): Promise<{ first: number; all: number }> {
  return page.evaluate(
    async ({ small, folder, rows, expected }) => {
      const settle = () => new Promise((done) => setTimeout(done));
      const row = (id: string) => document.querySelector<HTMLElement>(`[data-binder-row="${id}"]`);
      // The Binder builds only its rows near the screen: scrolled on, a screen at a time, to the row.
      const reach = async (id: string) => {
        const tree = document.querySelector<HTMLElement>('[role="tree"]')!;
        for (let top = 0; !row(id) && top < tree.scrollHeight; top += tree.clientHeight) {
          tree.scrollTop = top;
          await new Promise((frame) => requestAnimationFrame(() => setTimeout(frame)));
        }
        return row(id)!;
      };
      (await reach(small)).click();
      await settle();
      const target = await reach(folder);
      const start = performance.now();
      target.click();
      await settle();
      void document.body.offsetHeight;
      const first = performance.now() - start;
      const near = document.querySelector('table[aria-rowcount]');
      if (near) document.querySelector('.viewport .scroll')!.scrollTop = 1e9;
      const done = () =>
        near
          ? document.querySelector(`tr[aria-rowindex="${expected + 1}"]`)
          : document.querySelectorAll(rows).length >= expected;
      const deadline = start + 30_000;
      while (!done() && performance.now() < deadline) await new Promise((next) => setTimeout(next, 2));
      void document.body.offsetHeight;
      const all = performance.now() - start;
      if (!done()) throw new Error(`not every row of ${expected} shown`);
      return { first, all };
    },
    { small: ids.Small, folder, rows, expected },
  );
}

describe.each([
  ['Outline of a folder with 1,000 descendants', 'Outline', ids.Big, 'tbody tr', 1000],
  ['Cards view of 300 cards', 'Cards', ids.Board, 'li.card', 300],
])('%s', (name, tab, folder, rows, expected) => {
  bench(
    'select the folder',
    async () => {
      const page = session.page;
      if ((await page.getByRole('tab', { name: tab }).getAttribute('aria-selected')) !== 'true')
        await page.getByRole('tab', { name: tab }).click();
      const { first, all } = await renderFolder(page, folder, rows, expected);
      (figures[`${name}, first screen`] ??= []).push(first);
      (figures[`${name}, ${tab === 'Outline' ? 'scrolled to its last row' : 'every row'}`] ??= []).push(all);
    },
    { iterations: 15, warmupIterations: 2 },
  );
});
