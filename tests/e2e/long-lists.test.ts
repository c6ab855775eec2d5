// Long stacks and boards are built in slices after their first screen, and a long outline and the
// Binder build only their rows near the screen: every row ends up in the page (or is told by its place) in order,
// the last one works like the first, and leaving early loses nothing.
import { afterEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { projectKey, storageKeyPrefix } from '../../frontend/core/storage/backend';
import { type PageSession, useSite } from './harness';
import {
  binderChildTitles,
  binderRow,
  openProjectPage,
  projectOf,
  selectInBinder,
  type Outline,
} from './steps';

const site = useSite();
let session: PageSession | undefined;
let errors: string[] = [];

afterEach(async () => {
  await session?.context.close();
  session = undefined;
});

const scene = (n: number) => `<p>Scene ${n} begins at the harbour. ${'The tide turned. '.repeat(60)}</p>`;
const scenes: Outline = {};
for (let n = 1; n <= 150; n++) scenes[`Scene ${n}`] = scene(n);
const { data, ids } = projectOf({ Small: { Lone: '<p>Alone.</p>' }, Long: scenes });

async function open(selected: string): Promise<Page> {
  session = await openProjectPage(site.browser, site.url, data, ids[selected]);
  errors = [];
  session.page.on('pageerror', (error) => errors.push(String(error)));
  return session.page;
}

/** Read the stored text of a document once every change is written. */
async function storedText(page: Page, title: string): Promise<string> {
  await page.locator('.save', { hasText: 'Saved' }).waitFor();
  return page.evaluate(
    (key) => JSON.parse(localStorage.getItem(key)!).html as string,
    `${storageKeyPrefix}${projectKey}/doc/${ids[title]}`,
  );
}

const titles = Array.from({ length: 150 }, (_, i) => `Scene ${i + 1}`);

describe('a long stack', () => {
  it('builds every section in order, and its last one takes a click and keys like the first', async () => {
    const page = await open('Long');
    await expect.poll(() => page.locator('.sec').count()).toBe(150);
    expect(await page.locator('.sec .sectitle').allTextContents()).toEqual(titles);

    const last = page.locator('.sec').last();
    await last.locator('.prose').click();
    await page.keyboard.press('Control+End');
    await page.keyboard.type(' Clicked in.');
    // By key: from the last section's title to its text.
    await last.locator('.sectitle').focus();
    await page.keyboard.press('Tab');
    await page.keyboard.press('Control+End');
    await page.keyboard.type(' Then by key.');
    expect(await storedText(page, 'Scene 150')).toContain('Clicked in. Then by key.');
    expect(errors).toEqual([]);
  });

  it('reads out a far section, takes the keyboard there, and keeps its undo once scrolled away and back', async () => {
    const page = await open('Long');
    await expect.poll(() => page.locator('.sec').count()).toBe(150);
    const far = page.getByRole('textbox', { name: 'Scene 120' });
    // Far from the screen its text is there for assistive technology, with no editor built yet.
    await expect.poll(() => far.textContent()).toContain('Scene 120 begins at the harbour.');
    expect(await far.evaluate((element: HTMLElement) => element.isContentEditable)).toBe(false);
    await page
      .locator('.sec .sectitle', { hasText: /^Scene 120$/ })
      .evaluate((title: HTMLElement) => title.focus({ preventScroll: true }));
    await page.keyboard.press('Tab');
    await page.keyboard.press('Control+End');
    await page.keyboard.type(' By key.');
    expect(await storedText(page, 'Scene 120')).toMatch(/By key\.<\/p>$/);

    // Another section takes the keyboard, far above: the one typed in keeps its history all the same.
    await page
      .locator('.sec .prose')
      .first()
      .evaluate((text: HTMLElement) => text.focus({ preventScroll: true }));
    await page.locator('.scroll').evaluate((scroll) => (scroll.scrollTop = 0));
    await page.evaluate(
      () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
    );
    await far.click();
    await page.keyboard.press('Control+z');
    expect(await storedText(page, 'Scene 120')).not.toContain('By key.');
    expect(errors).toEqual([]);
  });

  it('keeps a word typed while the sections are still being built when the stack is left at once', async () => {
    const page = await open('Long');
    await page.locator('.sec .prose').first().click();
    await page.keyboard.press('Control+End');
    await page.keyboard.type(' Early word.');
    await selectInBinder(page, 'Lone');
    await page.getByRole('tab', { name: 'Outline' }).click();
    await page.getByRole('tab', { name: 'Write' }).click();
    expect(await storedText(page, 'Scene 1')).toContain('Early word.');
    expect(errors).toEqual([]);
  });
});

/** Scroll the view through its table a screen at a time and note each row's title by its place. */
async function outlineTitles(page: Page): Promise<Map<number, string>> {
  const seen = new Map<number, string>();
  for (let step = 0; step < 200; step++) {
    const { rows, end } = await page.evaluate(() => {
      const scroller = document.querySelector<HTMLElement>('.viewport .scroll')!;
      const rows = [...document.querySelectorAll<HTMLElement>('tbody tr[aria-rowindex]')].map((row) => [
        Number(row.getAttribute('aria-rowindex')),
        row.querySelector<HTMLInputElement>('input.ti')!.value,
      ]);
      const end = scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1;
      scroller.scrollTop += scroller.clientHeight;
      return { rows: rows as [number, string][], end };
    });
    for (const [index, title] of rows) seen.set(index, title);
    if (end) break;
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 20))));
  }
  return seen;
}

describe('a long outline and board', () => {
  it('tells every item in order by its place, as the table is scrolled, for a folder chosen while another was showing', async () => {
    const page = await open('Small');
    await page.getByRole('tab', { name: 'Outline' }).click();
    await selectInBinder(page, 'Long');
    await selectInBinder(page, 'Small');
    await selectInBinder(page, 'Long');
    await expect.poll(() => page.locator('table').getAttribute('aria-rowcount')).toBe('151');
    // Only the rows near the screen are in the page.
    expect(await page.locator('tbody tr[aria-rowindex]').count()).toBeLessThan(150);
    const seen = await outlineTitles(page);
    expect([...seen.keys()].sort((a, b) => a - b)).toEqual(titles.map((_, i) => i + 2));
    expect(titles.map((_, i) => seen.get(i + 2))).toEqual(titles);

    await page.getByRole('tab', { name: 'Cards' }).click();
    await expect.poll(() => page.locator('li.card').count()).toBe(150);
    const cardTitles = await page
      .locator('li.card input.ct')
      .evaluateAll((fields) => fields.map((f) => (f as HTMLInputElement).value));
    expect(cardTitles).toEqual(titles);
    await expect
      .poll(() => page.getByRole('button', { name: 'Move Scene 150 later' }).isDisabled())
      .toBe(true);
    expect(errors).toEqual([]);
  });

  it('keeps the row with the focus, and Tab goes on to the next row, after the table is scrolled away from it', async () => {
    const page = await open('Long');
    await page.getByRole('tab', { name: 'Outline' }).click();
    const second = page.locator('tbody tr[aria-rowindex="3"] input.ti');
    await second.click();
    await page.evaluate(() => {
      const scroller = document.querySelector<HTMLElement>('.viewport .scroll')!;
      scroller.scrollTop = scroller.scrollHeight;
    });
    await expect.poll(() => page.locator('tbody tr[aria-rowindex="151"]').count()).toBe(1);
    await page.keyboard.press('End');
    await page.keyboard.type(' kept');
    // Title, open button, synopsis, label, status, in-book box: six stops to the next row's title.
    for (let i = 0; i < 6; i++) await page.keyboard.press('Tab');
    expect(await page.evaluate(() => (document.activeElement as HTMLInputElement).value)).toBe('Scene 3');
    for (let i = 0; i < 12; i++) await page.keyboard.press('Shift+Tab');
    expect(await page.evaluate(() => (document.activeElement as HTMLInputElement).value)).toBe('Scene 1');
    // Leaving the field by Tab stored what was typed into it while it was off the screen.
    await expect
      .poll(() => page.locator('[data-binder-row] > .title', { hasText: 'Scene 2 kept' }).count())
      .toBe(1);
    expect(errors).toEqual([]);
  });

  it('adds a card and opens its title while the board is still being built', async () => {
    const page = await open('Long');
    await page.getByRole('tab', { name: 'Cards' }).click();
    await page.getByRole('button', { name: 'Add card' }).click();
    await expect
      .poll(() => page.evaluate(() => (document.activeElement as HTMLInputElement)?.value))
      .toBe('New scene');
    expect(await page.locator('li.card').count()).toBe(151);
    expect(await page.locator('li.card').last().locator('input.ct').inputValue()).toBe('New scene');
  });
});

describe('a long Binder', () => {
  /** The focused element's Binder row: its title and what it tells of its place. */
  const focusedRow = (page: Page) =>
    page.evaluate(() => {
      const row = document.activeElement as HTMLElement;
      const tree = row.closest('[role="tree"]')!.getBoundingClientRect();
      const box = row.getBoundingClientRect();
      return {
        title: row.querySelector(':scope > .title')?.textContent,
        place: ['aria-level', 'aria-posinset', 'aria-setsize', 'aria-selected'].map((name) =>
          row.getAttribute(name),
        ),
        inView: box.top >= tree.top && box.bottom <= tree.bottom,
      };
    });
  const builtRows = (page: Page) => page.locator('[data-binder-row]').count();

  it('takes the keyboard through rows it had not built, each focused, in view and told by its place', async () => {
    const page = await open('Lone');
    await selectInBinder(page, 'Lone');
    expect(await builtRows(page)).toBeLessThan(100);
    // Lone, Long, then Scene 1 to 150.
    for (let i = 0; i < 151; i++) await page.keyboard.press('ArrowDown');
    expect(await focusedRow(page)).toEqual({
      title: 'Scene 150',
      place: ['3', '150', '150', 'true'],
      inView: true,
    });
    await page.keyboard.press('ArrowDown');
    expect(await focusedRow(page)).toEqual({
      title: 'Research',
      place: ['1', '2', '3', 'true'],
      inView: true,
    });
    await page.keyboard.press('ArrowUp');
    // The parent lies 150 rows up, far past what is built.
    await page.keyboard.press('ArrowLeft');
    expect(await focusedRow(page)).toEqual({ title: 'Long', place: ['2', '2', '2', 'true'], inView: true });
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowDown');
    expect(await focusedRow(page)).toEqual({
      title: 'Research',
      place: ['1', '2', '3', 'true'],
      inView: true,
    });
    expect(await builtRows(page)).toBeLessThan(100);
    expect(errors).toEqual([]);
  });

  it('builds the row of a far item chosen in "Go to anything"', async () => {
    const page = await open('Lone');
    expect(await binderRow(page, 'Scene 140').count()).toBe(0);
    await page.keyboard.press('Control+k');
    await page.keyboard.type('Scene 140');
    await page.keyboard.press('Enter');
    await expect.poll(() => binderRow(page, 'Scene 140').getAttribute('aria-selected')).toBe('true');
    expect(await binderRow(page, 'Scene 140').getAttribute('aria-posinset')).toBe('140');
  });

  it('drops a row inside one built by scrolling the tree during the drag', async () => {
    const page = await open('Lone');
    const box = (await binderRow(page, 'Lone').boundingBox())!;
    await page.mouse.move(box.x + 40, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + 40, box.y + box.height / 2 + 40, { steps: 4 });
    await page.evaluate(() => {
      const tree = document.querySelector('[role="tree"]')!;
      tree.scrollTop = tree.scrollHeight;
    });
    const target = binderRow(page, 'Scene 140');
    await expect.poll(() => target.count()).toBe(1);
    const over = (await target.boundingBox())!;
    // Steps short enough that the last ones stay on the row: a drag-over comes with a move within it.
    await page.mouse.move(over.x + 40, over.y + over.height / 2, { steps: 16 });
    expect(await page.locator('.drop-inside > .title').textContent()).toBe('Scene 140');
    await page.mouse.up();
    await expect.poll(() => binderChildTitles(page, 'Scene 140')).toEqual(['Lone']);
    expect(await binderRow(page, 'Lone').getAttribute('aria-level')).toBe('4');
    await expect.poll(() => page.locator('[class*="drop-"], .dragging').count()).toBe(0);
    expect(errors).toEqual([]);
  });
});
