// The modal dialogs hold the keyboard: the shell behind them is inert, Tab goes round inside the
// topmost one, and the Compile dialog and the palette give the focus back when they close.
import { afterEach, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { openPage, type PageSession, useSite } from './harness';
import { openProjectPage, projectOf, workspaceReady } from './steps';

const site = useSite();
let session: PageSession | undefined;

afterEach(async () => {
  await session?.context.close();
  session = undefined;
});

const { data, ids } = projectOf({ Chapter: { Arrival: '<p>The ship came in at dawn.</p>' } });

async function openArrival(): Promise<Page> {
  session = await openProjectPage(site.browser, site.url, data, ids.Arrival);
  return session.page;
}

const welcome = (page: Page) => page.getByRole('dialog', { name: 'Start a project' });
const compile = (page: Page) => page.getByRole('dialog', { name: 'Compile' });
const palette = (page: Page) => page.getByRole('dialog', { name: 'Go to document or run a command' });

/** Whether the element with the focus lies inside the dialog. */
const holdsFocus = (dialog: Locator) => dialog.evaluate((box) => box.contains(document.activeElement));

/** The focus, as the tag and text or label of the focused element. */
const focused = (page: Page) =>
  page.evaluate(() => {
    const at = document.activeElement!;
    return `${at.localName} ${at.getAttribute('aria-label') ?? at.textContent?.trim().slice(0, 20) ?? ''}`;
  });

const cases: [string, () => Promise<{ page: Page; dialog: Locator; below: string }>][] = [
  [
    'the welcome dialog',
    async () => {
      session = await openPage(site.browser, site.url);
      await workspaceReady(session.page);
      const page = session.page;
      await welcome(page).waitFor();
      // It takes no focus when it opens: the first Tab brings it in.
      expect(await page.evaluate(() => document.activeElement === document.body)).toBe(true);
      await page.keyboard.press('Tab');
      return { page, dialog: welcome(page), below: '.shell' };
    },
  ],
  [
    'the Compile dialog',
    async () => {
      const page = await openArrival();
      await page.getByRole('button', { name: 'Compile', exact: true }).click();
      return { page, dialog: compile(page), below: '.shell' };
    },
  ],
  [
    'the palette',
    async () => {
      const page = await openArrival();
      await page.keyboard.press('Control+k');
      return { page, dialog: palette(page), below: '.shell' };
    },
  ],
  [
    'the palette over the Compile dialog',
    async () => {
      const page = await openArrival();
      await page.getByRole('button', { name: 'Compile', exact: true }).click();
      await compile(page).waitFor();
      await page.keyboard.press('Control+k');
      return { page, dialog: palette(page), below: '.layer:has(.dlg[aria-labelledby="cmp-title"])' };
    },
  ],
];

describe('dialogs hold the keyboard', () => {
  it.each(cases)('keeps Tab and Shift+Tab inside %s, with everything behind it inert', async (_, open) => {
    const { page, dialog, below } = await open();
    await dialog.waitFor();
    // From the dialog's first painted frame on.
    await expect.poll(() => page.locator(below).getAttribute('inert')).toBe('');
    expect(await holdsFocus(dialog), await focused(page)).toBe(true);
    // Round the dialog's controls more than once in each direction.
    const stops = await dialog.locator('button, input, select').count();
    for (const key of ['Tab', 'Shift+Tab'])
      for (let i = 0; i < stops + 2; i++) {
        await page.keyboard.press(key);
        expect(await holdsFocus(dialog), `${key} ${i + 1}: ${await focused(page)}`).toBe(true);
      }
  });

  it('gives the focus back to the page’s caret when the palette or the Compile dialog closes', async () => {
    const page = await openArrival();
    const prose = page.locator('.prose');
    await prose.click();
    await page.keyboard.press('Control+End');
    await page.keyboard.type(' A');

    await page.keyboard.press('Control+k');
    await palette(page).waitFor();
    await page.keyboard.press('Escape');
    await palette(page).waitFor({ state: 'detached' });
    await page.keyboard.type('B');

    // A command that opens the Compile dialog: the palette gives the focus back, then the dialog
    // takes it and gives it back in turn.
    await page.keyboard.press('Control+k');
    await page.keyboard.type('Compile');
    await page.keyboard.press('Enter');
    await compile(page).waitFor();
    expect(await holdsFocus(compile(page))).toBe(true);
    await page.keyboard.press('Escape');
    await compile(page).waitFor({ state: 'detached' });
    await page.keyboard.type('C');
    expect(await prose.textContent()).toBe('The ship came in at dawn. ABC');

    await page.getByRole('button', { name: 'Compile', exact: true }).click();
    await compile(page).getByRole('button', { name: 'Done' }).click();
    await compile(page).waitFor({ state: 'detached' });
    expect(await focused(page)).toBe('button Compile');
  });
});
