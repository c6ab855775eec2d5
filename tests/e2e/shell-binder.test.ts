import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openPage, useSite } from './harness';
import {
  backupText,
  binderChildTitles,
  binderRow,
  keepTheSample,
  openBackup,
  selectInBinder,
  workspaceReady,
} from './steps';
import { folder, text } from '../unit/fixtures';

const site = useSite();

const novel = backupText(
  {
    manuscript: [
      folder('Act One', {}, [
        text('Arrival', { html: '<p>The ferry came in through the fog, its horn low over the harbour.</p>' }),
        text('Departure', { html: '<p>She left before dawn.</p>' }),
      ]),
      folder('Act Two'),
    ],
    research: [text('Tides', { notes: 'Spring tides at the new moon.' })],
  },
  'The Lantern Coast',
);

/** The titles of the Binder rows, top to bottom, as the page shows them. */
function rowTitles(page: Page): Promise<string[]> {
  return page.locator('[data-binder-row] > .title').allTextContents();
}

/** Move the pointer, in steps as a hand would, to the middle of a Binder row. */
async function pointAt(page: Page, title: string): Promise<void> {
  const box = (await binderRow(page, title).boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 4 });
}

/** The project's browser-storage keys. */
function storedKeys(page: Page): Promise<string[]> {
  return page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('mirel:')));
}

describe('first start', () => {
  it('shows the sample marked "Sample" and "Not saving" behind the welcome dialog, with nothing stored', async () => {
    const { context, page } = await openPage(site.browser, site.url);
    await workspaceReady(page);
    await expect.poll(() => page.locator('.ptitle').textContent()).toBe('The Salt Road');
    expect(await page.locator('.sample').textContent()).toBe('Sample');
    expect(await page.locator('.save').textContent()).toBe('Not saving');
    expect(await page.locator('header h1').textContent()).toBe('The Salt Road · Tessaline');
    expect(await page.getByRole('dialog').count()).toBe(1);
    expect((await rowTitles(page)).slice(0, 2)).toEqual(['Manuscript', 'Chapter 1: The Pans']);
    await page.waitForTimeout(900);
    expect(await storedKeys(page)).toEqual([]);
    await context.close();
  });
});

describe('the writer\u2019s own project', () => {
  it('opens from a backup, takes every Binder edit, saves them and brings them back after a reload', async () => {
    const { context, page } = await openPage(site.browser, site.url);
    await workspaceReady(page);
    await keepTheSample(page);
    await openBackup(page, novel);
    expect(await page.locator('.sample').count()).toBe(0);
    expect(await page.locator('.ptitle').textContent()).toBe('The Lantern Coast');
    await expect.poll(() => page.locator('.save').textContent()).toBe('Saved');

    // Create a document beside the selection and name it; the status shows the write.
    await selectInBinder(page, 'Departure');
    await page.getByRole('button', { name: 'Document' }).click();
    const field = page.getByRole('textbox', { name: 'Name' });
    await expect.poll(() => field.evaluate((input) => input === document.activeElement)).toBe(true);
    await field.fill('Storm');
    await field.press('Enter');
    await page.locator('.save', { hasText: 'Saving' }).waitFor();
    await page.locator('.save', { hasText: 'Saved' }).waitFor();
    expect(await binderChildTitles(page, 'Act One')).toEqual(['Arrival', 'Departure', 'Storm']);

    // Drag it into the empty folder, then reorder within Act One.
    await binderRow(page, 'Storm').dragTo(binderRow(page, 'Act Two'));
    expect(await binderChildTitles(page, 'Act Two')).toEqual(['Storm']);
    await binderRow(page, 'Departure').dragTo(binderRow(page, 'Arrival'), {
      targetPosition: { x: 60, y: 3 },
    });
    expect(await binderChildTitles(page, 'Act One')).toEqual(['Departure', 'Arrival']);
    // Over its own subtree a folder shows no hint; over another folder, a ring; let go elsewhere, nothing moves.
    await pointAt(page, 'Act One');
    await page.mouse.down();
    await pointAt(page, 'Arrival');
    expect(await page.locator('[class*="drop-"]').count()).toBe(0);
    await pointAt(page, 'Act Two');
    expect(await page.locator('.drop-inside > .title').textContent()).toBe('Act Two');
    await page.mouse.move(640, 500, { steps: 4 });
    await page.mouse.up();
    expect(await page.locator('[class*="drop-"], .dragging').count()).toBe(0);
    expect(await binderChildTitles(page, 'Act One')).toEqual(['Departure', 'Arrival']);

    // Trash with the key, restore through the menu to where it came from.
    await selectInBinder(page, 'Arrival');
    await page.keyboard.press('Delete');
    await page.locator('.toast', { hasText: 'Moved to Trash' }).waitFor();
    expect(await binderChildTitles(page, 'Trash')).toEqual(['Arrival']);
    expect(await binderRow(page, 'Trash').locator('.count').textContent()).toBe('1');
    await binderRow(page, 'Arrival').getByRole('button', { name: 'Actions for Arrival' }).click();
    await page.getByRole('menuitem', { name: 'Restore' }).click();
    expect(await binderChildTitles(page, 'Act One')).toEqual(['Departure', 'Arrival']);

    // Trash a folder with its document, then empty the Trash for good.
    await binderRow(page, 'Act Two').getByRole('button', { name: 'Actions for Act Two' }).click();
    await page.getByRole('menuitem', { name: 'Move to Trash' }).click();
    await binderRow(page, 'Trash').getByRole('button', { name: 'Actions for Trash' }).click();
    await page.getByRole('menuitem', { name: 'Empty Trash' }).click();
    await page.locator('.toast', { hasText: 'Deleted 2 items for good' }).waitFor();
    expect(await binderRow(page, 'Trash').locator('.count').count()).toBe(0);

    // Search the texts and notes; a result selects its item and keeps the list.
    await page.getByRole('searchbox', { name: 'Search project' }).fill('harbour');
    expect(await page.locator('.rc').textContent()).toBe('1 match');
    expect(await page.locator('.res .rw').textContent()).toBe('Manuscript › Act One');
    expect(await page.locator('.res .rs').textContent()).toContain('its horn low over the harbour.');
    expect(await binderRow(page, 'Tides').isVisible()).toBe(false);
    expect(await page.getByRole('treeitem', { name: 'Tides' }).count()).toBe(0);
    await page.getByRole('searchbox', { name: 'Search project' }).fill('new moon');
    await page.locator('.res', { hasText: 'Tides' }).click();
    expect(await page.locator('.res.sel .rt').textContent()).toBe('Tides');
    await page.getByRole('searchbox', { name: 'Search project' }).fill('');
    expect(await binderRow(page, 'Tides').getAttribute('aria-selected')).toBe('true');

    await page.locator('.save', { hasText: 'Saved' }).waitFor();
    await page.waitForTimeout(800);
    const before = await rowTitles(page);
    await page.reload();
    await workspaceReady(page);
    expect(await rowTitles(page)).toEqual(before);
    expect(await page.locator('.sample').count()).toBe(0);
    expect(await page.locator('.save').textContent()).toBe('Saved');
    expect(await binderRow(page, 'Tides').getAttribute('aria-selected')).toBe('true');
    await context.close();
  });

  it('moves the keyboard through the rows and keeps the row menu open while moving an item', async () => {
    const { context, page } = await openPage(site.browser, site.url);
    await workspaceReady(page);
    await keepTheSample(page);
    await openBackup(page, novel);
    await selectInBinder(page, 'Arrival');
    await page.keyboard.press('ArrowDown');
    expect(await binderRow(page, 'Departure').getAttribute('aria-selected')).toBe('true');
    await binderRow(page, 'Departure').getByRole('button', { name: 'Actions for Departure' }).click();
    await page.getByRole('menuitem', { name: 'Move out a level' }).click();
    expect(await page.locator('.menu').count()).toBe(1);
    await page.getByRole('menuitem', { name: 'Move into the item above' }).click();
    expect(await binderChildTitles(page, 'Act One')).toEqual(['Arrival', 'Departure']);
    expect(await page.locator('.menu').count()).toBe(1);
    await page.locator('main').click();
    expect(await page.locator('.menu').count()).toBe(0);
    await context.close();
  });

  it('gives the name field the focus once the query is cleared, for a document made while results show', async () => {
    const { context, page } = await openPage(site.browser, site.url);
    await workspaceReady(page);
    await keepTheSample(page);
    await openBackup(page, novel);
    await selectInBinder(page, 'Departure');
    const search = page.getByRole('searchbox', { name: 'Search project' });
    await search.fill('fog');
    await page.getByRole('button', { name: 'Document' }).click();
    await search.fill('');
    const field = page.getByRole('textbox', { name: 'Name' });
    await expect.poll(() => field.evaluate((input) => input === document.activeElement)).toBe(true);
    await page.keyboard.type('Storm');
    await page.keyboard.press('Enter');
    expect(await search.inputValue()).toBe('');
    expect(await binderChildTitles(page, 'Act One')).toEqual(['Arrival', 'Departure', 'Storm']);
    await context.close();
  });
});

describe('window widths', () => {
  it('turns narrow at 820 px and back at 821 px, panes as overlays closed by their veils', async () => {
    const { context, page } = await openPage(site.browser, site.url, { width: 800, height: 860 });
    await workspaceReady(page);
    await keepTheSample(page);
    expect(await page.locator('aside').count()).toBe(0);
    expect(await page.locator('.shell.narrow').count()).toBe(1);
    await page.getByRole('button', { name: 'Show Binder' }).click();
    expect(await page.getByRole('button', { name: 'Hide Binder' }).getAttribute('aria-pressed')).toBe(
      'false',
    );
    const pane = await page.locator('aside.binder').boundingBox();
    expect(pane).toMatchObject({ x: 0, y: 0, width: 340, height: 860 });
    // The Binder's veil covers the header: a command opens the Inspector beside it.
    await page
      .getByRole('button', { name: 'Show Inspector' })
      .evaluate((button: HTMLElement) => button.click());
    await page.mouse.click(400, 400);
    expect(await page.locator('aside').count()).toBe(1);
    await binderRow(page, 'The notice').click();
    expect(await page.locator('aside').count()).toBe(0);

    await page.setViewportSize({ width: 821, height: 860 });
    await page.locator('aside.binder').waitFor();
    expect(await page.locator('aside').count()).toBe(2);
    await page.setViewportSize({ width: 820, height: 860 });
    await page.locator('.shell.narrow').waitFor();
    expect(await page.locator('aside').count()).toBe(0);
    await context.close();
  });
});

describe('the look', () => {
  it.each([
    ['light', 'rgb(236, 239, 241)'],
    ['dark', 'rgb(13, 12, 20)'],
  ] as const)('draws the workspace in the %s palette', async (scheme, desk) => {
    const { context, page } = await openPage(site.browser, site.url, { colorScheme: scheme });
    await workspaceReady(page);
    await keepTheSample(page);
    await binderRow(page, 'Chapter 1: The Pans')
      .getByRole('button', { name: /^Actions for/ })
      .click();
    await page.evaluate(() => document.fonts.ready);
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe(desk);
    await page.screenshot({ path: `/tmp/tessaline-shell-${scheme}.png` });
    await context.close();
  });
});
