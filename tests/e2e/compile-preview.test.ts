// The Compile dialog's preview is cut into runs that skip layout while offscreen; it must look
// exactly as the compiled fragment laid out whole.
import { afterEach, expect, it } from 'vitest';
import type { Locator } from 'playwright-core';
import { type PageSession, useSite } from './harness';
import { openProjectPage, projectOf, type Outline } from './steps';

const site = useSite();
let session: PageSession | undefined;

afterEach(async () => {
  await session?.context.close();
  session = undefined;
});

// Scenes that end in each kind of block, as the editor writes them (an empty paragraph follows a
// closing list, heading or quote), so that margins meet at many places where a run could end.
const endings = [
  '<p>It ended plainly.</p>',
  '<ul><li><p>a list</p></li></ul><p></p>',
  '<h2>A heading</h2><p></p>',
  '<blockquote><p>a quote</p></blockquote><p></p>',
  '<hr><p>after a break</p>',
  '<ol start="2"><li><p>second</p></li></ol>',
  '<p>&nbsp;</p>',
];
const book: Outline = {};
for (let c = 1; c <= 3; c++) {
  const chapter: Outline = {};
  for (let s = 1; s <= 14; s++) {
    const opening =
      s % 3 === 0 ? '<h1>Opening heading</h1>' : s % 4 === 0 ? '<ul><li><p>first</p></li></ul>' : '';
    const prose = `Scene ${c}.${s} begins here, and goes on. `.repeat(20);
    chapter[`Scene ${c}.${s}`] = `${opening}<p>${prose}</p>${endings[(c + s) % endings.length]}`;
  }
  book[`Chapter ${c}`] = chapter;
}
const { data, ids } = projectOf(book);

/** Where every element and every line of text inside the paper lies, leaving the runs out. */
function layoutOf(paper: Locator): Promise<string[]> {
  return paper.evaluate((root) => {
    const origin = root.getBoundingClientRect();
    const place = (rect: DOMRect) =>
      [rect.left - origin.left, rect.top - origin.top, rect.width, rect.height]
        .map((n) => n.toFixed(2))
        .join(' ');
    const places: string[] = [];
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
    const range = document.createRange();
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node instanceof Element) {
        if (!node.classList.contains('run'))
          places.push(`${node.localName}: ${place(node.getBoundingClientRect())}`);
        continue;
      }
      range.selectNodeContents(node);
      for (const rect of range.getClientRects()) places.push(`text: ${place(rect)}`);
    }
    return places;
  });
}

it('lays out every format as the whole fragment would be without the runs', async () => {
  session = await openProjectPage(site.browser, site.url, data, ids['Scene 1.1']);
  const { page } = session;
  await page.getByRole('button', { name: 'Compile', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: 'Compile' });
  // Lay every run out as an onscreen one is: with the containment that content-visibility gives it.
  await page.addStyleTag({
    content: '.paper .run{content-visibility:visible!important;contain:layout style paint!important}',
  });
  const paper = dialog.locator('.paper');
  for (const format of ['manuscript', 'reader', 'markdown', 'plain']) {
    await dialog.locator(`label.fmt:has(input[value="${format}"])`).click();
    await expect.poll(() => paper.locator('.run').count()).toBeGreaterThan(1);
    await expect.poll(() => paper.getAttribute('aria-busy')).toBeNull();
    await page.evaluate(() => {
      void document.body.offsetHeight;
      return document.fonts.ready;
    });
    const withRuns = await layoutOf(paper);
    await paper.evaluate((root) => {
      for (const run of root.querySelectorAll('.run')) run.replaceWith(...run.childNodes);
    });
    expect(await paper.locator('.run').count()).toBe(0);
    expect(await layoutOf(paper), format).toEqual(withRuns);
  }
});
