import { afterEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { projectKey, storageKeyPrefix } from '../../frontend/core/storage/backend';
import { type PageSession, useSite } from './harness';
import { jsonFile, openProjectPage, projectOf } from './steps';

const site = useSite();
let session: PageSession | undefined;

afterEach(async () => {
  await session?.context.close();
  session = undefined;
});

const { data, ids } = projectOf({
  Alpha: '<p>First text.</p>',
  Beta: '<p>Second text.</p>',
  Blank: '',
  Spaced: '<p> Two  spaces</p>',
});

/** Open the test project on the document, with a fake clock and every storage write recorded. */
async function open(title = 'Alpha'): Promise<Page> {
  session = await openProjectPage(site.browser, site.url, data, ids[title], async ({ context, page }) => {
    await page.clock.install();
    await context.addInitScript(() => {
      const writes: [string, string][] = [];
      Object.assign(window, { storageWrites: writes });
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key: string, value: string) {
        writes.push([key, value]);
        setItem.call(this, key, value);
      };
    });
  });
  // From here on, time moves only when a test says so.
  await session.page.clock.pauseAt(Date.now() + 1000);
  return session.page;
}

/** The texts written to storage for the document, oldest first. */
async function storedTexts(page: Page, title: string): Promise<string[]> {
  const key = `${storageKeyPrefix}${projectKey}/doc/${ids[title]}`;
  const writes = await page.evaluate(
    () => (window as unknown as { storageWrites: [string, string][] }).storageWrites,
  );
  return writes
    .filter(([written]) => written === key)
    .map(([, value]) => (JSON.parse(value) as { html: string }).html);
}

/** Put the caret at the end of the page's first editor. */
async function typeAtEnd(page: Page, text: string): Promise<void> {
  await page.locator('.ed .prose').first().click();
  await page.keyboard.press('Control+End');
  await page.keyboard.type(text);
}

const editorHtml = (page: Page) => page.locator('.ed .prose').first().innerHTML();

describe('typing', () => {
  it('shows the text at once and writes it to storage once, after the pause', async () => {
    const page = await open();
    await typeAtEnd(page, ' More words');
    expect(await editorHtml(page)).toContain('First text. More words');
    await page.clock.runFor(299);
    expect(await page.locator('.dwc').textContent()).toBe('2 words');
    await page.clock.runFor(5000);
    expect(await page.locator('.dwc').textContent()).toBe('4 words');
    expect(await storedTexts(page, 'Alpha')).toEqual(['<p>First text. More words</p>']);
  });

  it('keeps the text in the document it was typed in when another is selected within 300 ms', async () => {
    const page = await open();
    await typeAtEnd(page, ' Typed here');
    await page.clock.runFor(100);
    await page.locator(`[data-binder-row="${ids.Beta}"]`).click();
    await page.clock.runFor(5000);
    expect(await editorHtml(page)).toBe('<p>Second text.</p>');
    expect(await storedTexts(page, 'Alpha')).toEqual(['<p>First text. Typed here</p>']);
    expect(await storedTexts(page, 'Beta')).toEqual([]);
  });

  it('stores the empty string when everything is deleted', async () => {
    const page = await open();
    await page.locator('.ed .prose').click();
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Backspace');
    await page.clock.runFor(5000);
    expect(await storedTexts(page, 'Alpha')).toEqual(['']);
  });

  it('sets dashes, ellipses and quotes typographically', async () => {
    const page = await open('Blank');
    await typeAtEnd(page, `"Wait -- it's..." she said`);
    expect(await page.locator('.ed .prose').textContent()).toBe('“Wait — it’s…” she said');
  });

  it.each([
    ['# ', '<h1>Title</h1>'],
    ['## ', '<h2>Title</h2>'],
    ['### ', '<h3>Title</h3>'],
    ['#### ', '<p>#### Title</p>'],
  ])('turns "%s" at the start of a paragraph into %s', async (marks, html) => {
    const page = await open('Blank');
    await typeAtEnd(page, `${marks}Title`);
    expect(await editorHtml(page)).toContain(html);
  });
});

describe('switching documents', () => {
  it('leaves the page’s style sheets as they are, and the editor keeps spaces and breaks as typed', async () => {
    const page = await open('Spaced');
    await page.evaluate(() => {
      const changes: string[] = [];
      Object.assign(window, { headChanges: changes });
      new MutationObserver((list) => changes.push(...list.map((change) => change.type))).observe(
        document.head,
        {
          childList: true,
          subtree: true,
          characterData: true,
        },
      );
    });
    for (const title of ['Alpha', 'Beta', 'Spaced']) {
      await page.locator('[data-binder-row] > .title', { hasText: title }).click();
      await page.locator('.ed .prose', { hasText: title === 'Spaced' ? 'Two' : 'text' }).waitFor();
    }
    expect(await page.evaluate(() => (window as unknown as { headChanges: string[] }).headChanges)).toEqual(
      [],
    );
    expect(
      await page.locator('.ed .prose').evaluate((editor) => getComputedStyle(editor).whiteSpace),
    ).toMatch(/^(break-spaces|pre-wrap)$/);
  });
});

describe('changes from elsewhere', () => {
  it('keeps spaces as typed when a stored text is shown again', async () => {
    const page = await open('Spaced');
    expect(await editorHtml(page)).toBe('<p> Two  spaces</p>');
  });

  it('drops an edit still pending when a backup replaces the project', async () => {
    const page = await open();
    await typeAtEnd(page, ' Stale words');
    // The file reaches the input while the editor keeps the focus, as when a native picker returns.
    const backup = JSON.stringify({ tessaline: 1, meta: data.meta, contents: data.contents, snaps: {} });
    await page.locator('input[type=file]').setInputFiles(jsonFile('Test Project backup.json', backup));
    await page.locator('.toast', { hasText: 'Project opened from backup' }).waitFor();
    await page.clock.runFor(5000);
    expect(await editorHtml(page)).toBe('<p>First text.</p>');
    expect((await storedTexts(page, 'Alpha')).at(-1)).toBe('<p>First text.</p>');
  });

  it('shows a restored snapshot at once, after the editor has handed over its pending edit', async () => {
    const page = await open();
    await page.getByRole('button', { name: 'Take snapshot' }).click();
    await typeAtEnd(page, ' Later');
    // Leaving the editor for the Inspector writes the edit at once, so it is kept before restoring.
    await page.locator('.snaps .row').last().click();
    await page.getByRole('button', { name: 'Restore', exact: true }).click();
    expect(await editorHtml(page)).toBe('<p>First text.</p>');
    const snapshots = await page.evaluate(
      (key) => localStorage.getItem(key) ?? '',
      `${storageKeyPrefix}${projectKey}/snap/${ids.Alpha}`,
    );
    expect(snapshots).toContain('First text. Later');
    await page.clock.runFor(5000);
    expect(await storedTexts(page, 'Alpha')).toEqual(['<p>First text.</p>']);
  });
});

describe('title field', () => {
  it('stores "Untitled" for a cleared title, also when the title already was "Untitled"', async () => {
    const page = await open();
    const title = page.getByRole('textbox', { name: 'Document title' });
    for (let round = 0; round < 2; round++) {
      await title.fill('  ');
      await title.press('Enter');
      expect(await title.inputValue()).toBe('Untitled');
      expect(await page.locator(`[data-binder-row="${ids.Alpha}"]`).textContent()).toContain('Untitled');
    }
  });
});

describe('formatting toolbar', () => {
  it('makes the selected word bold without taking the focus or writing early', async () => {
    const page = await open();
    await page.locator('.ed .prose').dblclick({ position: { x: 5, y: 10 } });
    const bold = page.getByRole('button', { name: 'Bold', exact: true });
    expect(await bold.getAttribute('aria-pressed')).toBe('false');
    await bold.click();
    expect(await editorHtml(page)).toBe('<p><strong>First</strong> text.</p>');
    expect(await page.evaluate(() => document.activeElement?.classList.contains('prose'))).toBe(true);
    expect(await bold.getAttribute('aria-pressed')).toBe('true');
    expect(await storedTexts(page, 'Alpha')).toEqual([]);
    await page.keyboard.press('End');
    // The editor reads a caret moved by the browser a moment later.
    await page.clock.runFor(50);
    expect(await bold.getAttribute('aria-pressed')).toBe('false');
  });

  it('keeps acting on the editor used last after the Binder search field takes the focus', async () => {
    const page = await open();
    await page.locator('.ed .prose').dblclick({ position: { x: 5, y: 10 } });
    await page.locator('#binder-search').click();
    await page.getByRole('button', { name: 'Italic', exact: true }).click();
    expect(await editorHtml(page)).toBe('<p><em>First</em> text.</p>');
    // An editor without the focus takes it back in the next animation frame.
    await page.clock.runFor(50);
    expect(await page.evaluate(() => document.activeElement?.classList.contains('prose'))).toBe(true);
  });

  it.each([
    [480, false],
    [481, true],
  ])(
    'at %d px window width shows Strikethrough, its separator and Bulleted list: %s',
    async (width, shown) => {
      const page = await open();
      await page.setViewportSize({ width, height: 800 });
      const toolbar = page.getByRole('toolbar', { name: 'Formatting' });
      const visible = (name: string) => toolbar.getByLabel(name, { exact: true }).isVisible();
      for (const name of [
        'Paragraph style',
        'Bold',
        'Italic',
        'Underline',
        'Insert scene break',
        'Undo',
        'Redo',
      ]) {
        expect(await visible(name)).toBe(true);
      }
      expect([await visible('Strikethrough'), await visible('Bulleted list')]).toEqual([shown, shown]);
      const separators = await toolbar
        .locator('.sep')
        .evaluateAll((all) => all.filter((sep) => getComputedStyle(sep).display !== 'none'));
      expect(separators).toHaveLength(shown ? 3 : 2);
    },
  );

  it('undoes and redoes typing', async () => {
    const page = await open();
    const undo = page.getByRole('button', { name: 'Undo' });
    const redo = page.getByRole('button', { name: 'Redo' });
    expect([await undo.isDisabled(), await redo.isDisabled()]).toEqual([true, true]);
    await typeAtEnd(page, ' Oops');
    await undo.click();
    expect(await editorHtml(page)).toBe('<p>First text.</p>');
    expect(await redo.isEnabled()).toBe(true);
    await redo.click();
    expect(await editorHtml(page)).toBe('<p>First text. Oops</p>');
  });
});

describe('keys', () => {
  it('opens focus mode with Alt+F, focused in the only editor of the document, and closes it with Escape', async () => {
    const page = await open();
    await page.keyboard.press('Alt+KeyF');
    const layer = page.getByRole('dialog', { name: 'Focus mode' });
    await layer.waitFor();
    // The editor takes the focus a timer and an animation frame after it is made.
    await page.clock.runFor(50);
    expect(await page.locator('.ed').count()).toBe(1);
    expect(await page.evaluate(() => document.activeElement?.closest('.compose') !== null)).toBe(true);
    await page.keyboard.press('Escape');
    await layer.waitFor({ state: 'detached' });
    expect(await page.locator('.main .ed').count()).toBe(1);
    await page.keyboard.press('Alt+KeyF');
    await layer.waitFor();
    await page.keyboard.press('Alt+KeyF');
    await layer.waitFor({ state: 'detached' });
  });

  it('shows the selection in focus mode over the Outline view, and the Outline view again after Exit', async () => {
    const page = await open();
    await page.keyboard.press('Alt+Digit3');
    await page.locator('.main table').waitFor();
    await page.keyboard.press('Alt+KeyF');
    const layer = page.getByRole('dialog', { name: 'Focus mode' });
    await layer.waitFor();
    expect(await layer.locator('.ed .prose').innerHTML()).toBe('<p>First text.</p>');
    expect(await layer.locator('.cw').textContent()).toMatch(/^2 words · \d+ today$/);
    await layer.getByRole('button', { name: /^Exit/ }).click();
    await layer.waitFor({ state: 'detached' });
    expect(await page.locator('.main table').isVisible()).toBe(true);
  });

  it('saves with Ctrl+S and shows the saved message', async () => {
    const page = await open();
    await page.keyboard.press('Control+KeyS');
    // The whole save runs through the storage's promises before the message shows.
    await page.getByRole('status').filter({ hasText: 'Saved in this browser' }).waitFor();
  });
});
