import { afterEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { projectKey, storageKeyPrefix } from '../../frontend/core/storage/backend';
import { type PageSession, useSite } from './harness';
import { binderRow, openProjectPage, projectOf } from './steps';

const site = useSite();
let session: PageSession | undefined;

afterEach(async () => {
  await session?.context.close();
  session = undefined;
});

const { data, ids } = projectOf({ Alpha: '<p>First text.</p>', Beta: '<p>Second text.</p>' });
const typed = '<p>First text. the last words</p>';

/** Open the test project on Alpha with the clock stopped: nothing is written unless something asks now. */
async function open(): Promise<Page> {
  session = await openProjectPage(site.browser, site.url, data, ids.Alpha, ({ page }) =>
    page.clock.install(),
  );
  await session.page.clock.pauseAt(Date.now() + 1000);
  return session.page;
}

async function typeIntoAlpha(page: Page): Promise<void> {
  await page.locator('.ed .prose').first().click();
  await page.keyboard.press('Control+End');
  await page.keyboard.type(' the last words');
}

/** The text of Alpha in browser storage. */
async function storedAlpha(page: Page): Promise<string | undefined> {
  const key = `${storageKeyPrefix}${projectKey}/doc/${ids.Alpha}`;
  const stored = await page.evaluate((key) => localStorage.getItem(key), key);
  return stored === null ? undefined : (JSON.parse(stored) as { html: string }).html;
}

/** Load the page again and show Alpha on its own, in the Write view. */
async function alphaAfterReload(page: Page): Promise<string> {
  await page.reload();
  await binderRow(page, 'Alpha').click();
  return page.locator('.ed .prose').first().innerHTML();
}

describe('a key or a click right after typing', () => {
  const press = (key: string) => (page: Page) => page.keyboard.press(key);
  const focusMode = press('Alt+F');
  // What comes before the typing, and what is done at once after it.
  it.each([
    ['Alt+1', null, press('Alt+1')],
    ['Alt+2', null, press('Alt+2')],
    ['Alt+3', null, press('Alt+3')],
    ['Alt+N', null, press('Alt+N')],
    ['Alt+F', null, focusMode],
    ['Alt+F in focus mode', focusMode, focusMode],
    ['Escape in focus mode', focusMode, press('Escape')],
    ['Ctrl+S', null, press('Control+S')],
    ['the Cards tab', null, (page: Page) => page.locator('[role="tab"][title="Cards (Alt 2)"]').click()],
    ['Exit in focus mode', focusMode, (page: Page) => page.getByRole('button', { name: 'Exit' }).click()],
  ])('keeps every word typed just before %s', async (_, before, after) => {
    const page = await open();
    await before?.(page);
    await typeIntoAlpha(page);
    await after(page);
    await page.clock.runFor(5000);
    expect(await storedAlpha(page)).toBe(typed);
    expect(await alphaAfterReload(page)).toBe(typed);
  });
});

describe('a page hidden or closed right after typing', () => {
  it('writes the typing to browser storage before the page is hidden', async () => {
    const page = await open();
    await typeIntoAlpha(page);
    // Read in the same turn as the event: nothing asynchronous has run in between.
    const storedInTheEvent = await page.evaluate((key) => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
      return localStorage.getItem(key);
    }, `${storageKeyPrefix}${projectKey}/doc/${ids.Alpha}`);
    expect(JSON.parse(storedInTheEvent ?? '{}')).toEqual({ html: typed });
    expect(await alphaAfterReload(page)).toBe(typed);
  });

  it('writes the typing when the page is closed at once', async () => {
    const page = await open();
    await typeIntoAlpha(page);
    await page.close();
    const again = await session!.context.newPage();
    await again.goto(site.url);
    expect(await storedAlpha(again)).toBe(typed);
  });
});
