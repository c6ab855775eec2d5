// Where the caret goes and where the page scrolls while the writer writes: typewriter scrolling
// in focus mode, and presses on the page beside or below the text.
import { afterEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { projectKey, storageKeyPrefix } from '../../frontend/core/storage/backend';
import { type PageSession, useSite } from './harness';
import { openProjectPage, projectOf } from './steps';

const site = useSite();
let session: PageSession | undefined;

afterEach(async () => {
  await session?.context.close();
  session = undefined;
});

const long = Array.from(
  { length: 40 },
  (_, i) =>
    `<p>Paragraph ${i + 1} of a long chapter, long enough to wrap onto a second line of the page.</p>`,
).join('');
const { data, ids } = projectOf({
  Long: long,
  Blank: '',
  Lines: '<p>First line.</p><p>Second line.</p>',
  Part: { Opening: '<p>Opening scene.</p>', Closing: '<p>Closing scene.</p>' },
});

async function open(title: string): Promise<Page> {
  session = await openProjectPage(site.browser, site.url, data, ids[title]!);
  return session.page;
}

/** How far the caret's top lies below the focus layer's 45 % line, in pixels. */
function caretBelowLine(page: Page): Promise<number> {
  return page.evaluate(() => {
    const caret = getSelection()!.getRangeAt(0).getClientRects()[0]!;
    const box = document.querySelector('.compose [data-scroll]')!.getBoundingClientRect();
    return caret.top - (box.top + box.height * 0.45);
  });
}

/** Open focus mode on the selection and wait until its page has stopped moving. */
async function openFocusMode(page: Page): Promise<void> {
  await page.keyboard.press('Alt+KeyF');
  await page.locator('.compose .prose:focus').waitFor();
  await settled(page);
}

/** Wait until the focus layer's page has not scrolled for a few frames. */
async function settled(page: Page): Promise<void> {
  await page.evaluate(async () => {
    const scroller = document.querySelector('.compose [data-scroll]')!;
    for (let still = 0, last = NaN; still < 10;) {
      await new Promise(requestAnimationFrame);
      still = scroller.scrollTop === last ? still + 1 : 0;
      last = scroller.scrollTop;
    }
  });
}

describe('typewriter scrolling', () => {
  it('brings the caret at the end of a long text to the 45 % line when focus mode opens', async () => {
    const page = await open('Long');
    await openFocusMode(page);
    expect(Math.abs(await caretBelowLine(page))).toBeLessThanOrEqual(5);
    expect(await page.evaluate(() => getSelection()!.focusNode!.textContent)).toContain('Paragraph 40');
  });

  it.each([60, 120, 200])(
    'holds the line being typed on the typewriter line, a key every %d ms',
    async (delay) => {
      const page = await open('Long');
      await openFocusMode(page);
      const offsets: number[] = [];
      for (let line = 0; line < 8; line++) {
        await page.keyboard.press('Enter');
        for (const key of 'a word') {
          await page.waitForTimeout(delay);
          await page.keyboard.type(key);
        }
        // At the end of each line, just before the writer starts the next one.
        await page.waitForTimeout(delay);
        offsets.push(Math.round(await caretBelowLine(page)));
      }
      expect(offsets.filter((offset) => Math.abs(offset) > 5)).toEqual([]);
    },
  );
});

describe('a press on the page beside or below the text', () => {
  /** The main page's scroll offset, and whether an editor has the focus. */
  const state = (page: Page) =>
    page.evaluate(() => ({
      scrollTop: document.querySelector('.main [data-scroll]')!.scrollTop,
      focused: document.activeElement?.classList.contains('ProseMirror') ?? false,
    }));

  /** Wait until the document's stored text is this. */
  async function expectStored(page: Page, title: string, html: string): Promise<void> {
    const key = `${storageKeyPrefix}${projectKey}/doc/${ids[title]}`;
    const stored = () =>
      page.evaluate((key) => (JSON.parse(localStorage.getItem(key) ?? '{}') as { html?: string }).html, key);
    await expect.poll(stored, { timeout: 5000 }).toBe(html);
  }

  /** The box of the main area's page. */
  async function pageBox(page: Page) {
    return (await page.locator('.main .page').boundingBox())!;
  }

  it('writes into a new document from the empty lower half of its page, the view staying put', async () => {
    const page = await open('Blank');
    const box = await pageBox(page);
    const before = await state(page);
    await page.mouse.click(box.x + box.width * 0.6, box.y + box.height * 0.75);
    expect(await state(page)).toEqual({ ...before, focused: true });
    await page.keyboard.type('Hello there');
    expect(await state(page)).toEqual({ ...before, focused: true });
    await expectStored(page, 'Blank', '<p>Hello there</p>');
  });

  it.each([
    ['below the last line', 'end', '<p>First line.</p><p>Second line.X</p>'],
    ['left of the second line', 'left', '<p>First line.</p><p>XSecond line.</p>'],
    ['right of the first line', 'right', '<p>First line.X</p><p>Second line.</p>'],
  ])('puts the caret at the nearest place of the text for a press %s', async (_, where, html) => {
    const page = await open('Lines');
    const box = await pageBox(page);
    const line = (await page
      .locator('.main .prose p')
      .nth(where === 'right' ? 0 : 1)
      .boundingBox())!;
    const y = where === 'end' ? box.y + box.height - 20 : line.y + line.height / 2;
    const x = where === 'left' ? box.x + 20 : box.x + box.width - 20;
    const before = await state(page);
    await page.mouse.click(x, y);
    await page.keyboard.type('X');
    expect(await state(page)).toEqual({ ...before, focused: true });
    await expectStored(page, 'Lines', html);
  });

  it('writes in the stack’s document pressed beside, and below the last one at its end', async () => {
    const page = await open('Part');
    const box = await pageBox(page);
    const opening = (await page.locator('.main .sec .prose').first().boundingBox())!;
    await page.mouse.click(box.x + box.width - 20, opening.y + opening.height / 2);
    await page.keyboard.type(' One.');
    await page.mouse.click(box.x + box.width / 2, box.y + box.height - 20);
    await page.keyboard.type(' Two.');
    await expectStored(page, 'Opening', '<p>Opening scene. One.</p>');
    await expectStored(page, 'Closing', '<p>Closing scene. Two.</p>');
  });

  it('leaves a long document where it was scrolled to when a press beside a line writes there', async () => {
    const page = await open('Long');
    await page.locator('.main [data-scroll]').evaluate((scroller) => (scroller.scrollTop = 900));
    const box = await pageBox(page);
    const target = page.locator('.main .prose p').nth(14);
    const line = (await target.boundingBox())!;
    const before = await state(page);
    await page.mouse.click(box.x + 20, line.y + 5);
    await page.keyboard.type('X');
    expect(await state(page)).toEqual({ ...before, focused: true });
    expect(await target.textContent()).toMatch(/^XParagraph 15 /);
  });
});
