import { readFile } from 'node:fs/promises';
import { afterEach, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { projectKey, storageKeyPrefix } from '../../frontend/core/storage/backend';
import type { ProjectMeta } from '../../frontend/core/types';
import { folder, text } from '../unit/fixtures';
import { openPage, type PageSession, useSite } from './harness';
import { backupText, binderRow, jsonFile, keepTheSample, openBackup, workspaceReady } from './steps';

const site = useSite();
let session: PageSession | undefined;

afterEach(async () => {
  await session?.context.close();
  session = undefined;
});

/** Open the page as on the very first start: nothing stored. */
async function firstStart(): Promise<Page> {
  session = await openPage(site.browser, site.url);
  await workspaceReady(session.page);
  return session.page;
}

const welcomeDialog = (page: Page) => page.getByRole('dialog', { name: 'Start a project' });

/** Start a Novel from the welcome dialog with the title and author typed as given. */
async function createNovel(page: Page, title: string, author: string): Promise<void> {
  const welcome = welcomeDialog(page);
  await welcome.getByLabel('Title', { exact: true }).fill(title);
  await welcome.getByLabel('Author', { exact: true }).fill(author);
  await welcome.getByRole('button', { name: 'Create project' }).click();
  await welcome.waitFor({ state: 'detached' });
}

/** Wait until every change is written, then read the stored outline. */
async function storedMeta(page: Page): Promise<ProjectMeta> {
  await page.locator('.save', { hasText: 'Saved' }).waitFor();
  return page.evaluate((key) => JSON.parse(localStorage.getItem(key)!), storageKeyPrefix + projectKey);
}

/** Choose a format card, export it, and give back the downloaded file's name and text. */
async function exportAs(page: Page, dialog: Locator, format: string) {
  await dialog.locator('label.fmt', { has: page.locator('.fn', { hasText: format }) }).click();
  const download = page.waitForEvent('download');
  await dialog.getByRole('button', { name: `Export ${format}` }).click();
  const file = await download;
  return { name: file.suggestedFilename(), text: await readFile(await file.path(), 'utf8') };
}

/** Describe an HTML file: its title, whether it carries the style, and each text-bearing element by its path. */
function htmlOutline(page: Page, html: string) {
  return page.evaluate((html) => {
    const doc = new DOMParser().parseFromString(html, 'text/html');
    const name = (el: Element) => [el.localName, ...el.classList].join('.');
    const lines: string[] = [];
    const walk = (el: Element, path: string) => {
      for (const child of el.children) {
        const here = path ? `${path} > ${name(child)}` : name(child);
        if (child.children.length > 0) walk(child, here);
        else lines.push(`${here}: ${child.textContent}`);
      }
    };
    walk(doc.body, '');
    return {
      doctype: doc.doctype?.name,
      title: doc.title,
      style: doc.head.querySelector('style')?.textContent ?? '',
      body: lines,
    };
  }, html);
}

describe('a writer’s first hour', () => {
  it('starts on the sample behind the welcome dialog and creates a Novel with its title and author', async () => {
    const page = await firstStart();
    const welcome = welcomeDialog(page);
    expect(await page.locator('.ptitle').textContent()).toBe('The Salt Road');
    expect(await welcome.locator('.lead em').textContent()).toBe('The Salt Road');
    expect(await welcome.locator('.fine').textContent()).toBe(
      'Your work saves automatically in this browser as you type. Export a backup now and then from the menu.',
    );

    // Escape and a click on the dimmed area leave it open.
    await page.keyboard.press('Escape');
    await page.mouse.click(5, 5);
    expect(await welcome.isVisible()).toBe(true);

    const name = welcome.getByLabel('Title', { exact: true });
    expect(await name.getAttribute('placeholder')).toBe('Untitled Novel');
    await welcome.locator('label.tpl', { hasText: 'Blank' }).click();
    expect(await name.getAttribute('placeholder')).toBe('Untitled Project');
    expect(await welcome.locator('label.tpl.on').textContent()).toContain('Blank');
    await welcome.locator('label.tpl', { hasText: 'Novel' }).click();
    expect(await name.getAttribute('placeholder')).toBe('Untitled Novel');

    await createNovel(page, '  The Glass Orchard ', ' Ada Lane  ');
    expect(await page.locator('.ptitle').textContent()).toBe('The Glass Orchard');
    expect(await page.locator('.sample').count()).toBe(0);
    const meta = await storedMeta(page);
    expect({ title: meta.title, author: meta.author }).toEqual({
      title: 'The Glass Orchard',
      author: 'Ada Lane',
    });
    expect(Object.values(meta.nodes).map((node) => node.title)).toEqual(
      expect.arrayContaining(['Chapter 1', 'Scene 1', 'Characters', 'Protagonist']),
    );
  });

  it('writes in Scene 1, jumps to Protagonist with Ctrl K, and compiles every format to the file it previews', async () => {
    const page = await firstStart();
    await createNovel(page, 'The Glass Orchard', 'Ada Lane');

    expect(await binderRow(page, 'Scene 1').getAttribute('aria-selected')).toBe('true');
    await page.locator('.ed .prose').first().click();
    await page.keyboard.type('The orchard was glass.');
    await page.keyboard.press('Enter');
    await page.keyboard.type('Nobody knew why.');
    await page.locator('.dwc', { hasText: '7 words' }).waitFor();

    await page.keyboard.press('Control+k');
    const palette = page.getByRole('dialog', { name: 'Go to document or run a command' });
    const query = palette.getByRole('combobox', { name: 'Search' });
    expect(await query.evaluate((input) => input === document.activeElement)).toBe(true);
    await query.fill('protag');
    const first = palette.locator('[role="option"][aria-selected="true"]');
    expect(await first.locator('.t').textContent()).toBe('Protagonist');
    expect(await first.locator('.h').textContent()).toBe('Characters');
    await query.press('Enter');
    await palette.waitFor({ state: 'detached' });
    expect(await binderRow(page, 'Protagonist').getAttribute('aria-selected')).toBe('true');
    await page.locator('.ed .prose h2', { hasText: 'Role in the story' }).first().waitFor();

    await page.getByRole('button', { name: 'Compile', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Compile' });
    expect(await dialog.locator('.small').textContent()).toBe('7 words in the manuscript');

    const markdown = await exportAs(page, dialog, 'Markdown');
    expect(markdown).toEqual({
      name: 'The Glass Orchard.md',
      text: '# The Glass Orchard\n\n*by Ada Lane*\n\n## Chapter 1\n\nThe orchard was glass.\n\nNobody knew why.\n',
    });
    expect(await dialog.locator('.paper pre.cp-pre').textContent()).toBe(markdown.text);
    expect(await dialog.locator('.msg').textContent()).toBe('Exported The Glass Orchard.md.');

    const plain = await exportAs(page, dialog, 'Plain text');
    expect(plain).toEqual({
      name: 'The Glass Orchard.txt',
      text: 'THE GLASS ORCHARD\nby Ada Lane\n\nCHAPTER 1\n\nThe orchard was glass.\n\nNobody knew why.\n',
    });

    const manuscript = await exportAs(page, dialog, 'Standard manuscript');
    expect(manuscript.name).toBe('The Glass Orchard.html');
    const ms = await htmlOutline(page, manuscript.text);
    expect(ms).toMatchObject({ doctype: 'html', title: 'The Glass Orchard' });
    expect(ms.style).toContain('.cp-ms{');
    expect(ms.body).toEqual([
      'div.cp.cp-ms > section.cp-title > div.cp-tl: Ada Lane',
      'div.cp.cp-ms > section.cp-title > div.cp-tr: about 100 words',
      'div.cp.cp-ms > section.cp-title > div.cp-tc > h1: The Glass Orchard',
      'div.cp.cp-ms > section.cp-title > div.cp-tc > p: by Ada Lane',
      'div.cp.cp-ms > h2.cp-ch: Chapter 1',
      'div.cp.cp-ms > div.cp-scene > p: The orchard was glass.',
      'div.cp.cp-ms > div.cp-scene > p: Nobody knew why.',
    ]);
    expect(await dialog.locator('.paper > .cp.cp-ms h1').textContent()).toBe('The Glass Orchard');

    const reading = await exportAs(page, dialog, 'Reading copy');
    expect(reading.name).toBe('The Glass Orchard.html');
    const rd = await htmlOutline(page, reading.text);
    expect(rd.style).toContain('.cp-rd{');
    expect(rd.body).toEqual([
      'div.cp.cp-rd > section.cp-title > h1: The Glass Orchard',
      'div.cp.cp-rd > section.cp-title > p: Ada Lane',
      'div.cp.cp-rd > h2.cp-ch: Chapter 1',
      'div.cp.cp-rd > div.cp-scene > p: The orchard was glass.',
      'div.cp.cp-rd > div.cp-scene > p: Nobody knew why.',
    ]);

    // The last choice stays with the project.
    await dialog.getByRole('button', { name: 'Done' }).click();
    expect((await storedMeta(page)).compile.format).toBe('reader');
  });

  it('stacks the welcome dialog at 520 px and the Compile dialog at 900 px, and neither a pixel wider', async () => {
    const page = await firstStart();
    const columns = (dialog: Locator, selector: string) =>
      dialog.locator(selector).evaluate((el) => getComputedStyle(el).gridTemplateColumns.split(' ').length);
    const shown = (dialog: Locator, selector: string) =>
      dialog
        .locator(selector)
        .first()
        .evaluate((el) => getComputedStyle(el).display !== 'none');
    const welcome = welcomeDialog(page);
    const welcomeLayout = async () => ({
      cards: await columns(welcome, '.tpls'),
      fields: await columns(welcome, '.row2'),
      heading: await welcome.locator('h2').evaluate((el) => getComputedStyle(el).fontSize),
    });
    await page.setViewportSize({ width: 521, height: 860 });
    expect(await welcomeLayout()).toEqual({ cards: 2, fields: 2, heading: '30px' });
    await page.setViewportSize({ width: 520, height: 860 });
    expect(await welcomeLayout()).toEqual({ cards: 1, fields: 1, heading: '26px' });

    await keepTheSample(page);
    await page.setViewportSize({ width: 901, height: 860 });
    await page.getByRole('button', { name: 'Compile', exact: true }).click();
    const compile = page.getByRole('dialog', { name: 'Compile' });
    const compileLayout = async () => ({
      columns: await columns(compile, '.cols'),
      blurbs: await shown(compile, '.fb'),
      message: await shown(compile, '.msg'),
      zoom: await compile.locator('.paper').evaluate((el) => getComputedStyle(el).zoom),
    });
    expect(await compileLayout()).toEqual({ columns: 3, blurbs: true, message: true, zoom: '0.82' });
    await page.setViewportSize({ width: 900, height: 860 });
    expect(await compileLayout()).toEqual({ columns: 1, blurbs: false, message: false, zoom: '0.6' });
  });

  it('opens a backup made earlier in place of the project', async () => {
    const page = await firstStart();
    await createNovel(page, 'The Glass Orchard', 'Ada Lane');
    const earlier = backupText(
      { manuscript: [folder('Act One', {}, [text('Harbour', { html: '<p>Fog on the water.</p>' })])] },
      'The Lantern Coast',
    );
    await openBackup(page, earlier, 'The Lantern Coast backup.json');
    expect(await page.locator('.ptitle').textContent()).toBe('The Lantern Coast');
    expect(await binderRow(page, 'Harbour').isVisible()).toBe(true);
    expect(await binderRow(page, 'Protagonist').count()).toBe(0);
    const meta = await storedMeta(page);
    expect(meta.title).toBe('The Lantern Coast');
    expect(Object.values(meta.nodes).some((node) => node.title === 'Scene 1')).toBe(false);
  });

  it('refuses a file that is not JSON and a JSON file that is not a backup, leaving the project as it was', async () => {
    const page = await firstStart();
    await createNovel(page, 'The Glass Orchard', 'Ada Lane');
    const before = await storedMeta(page);

    await page.getByRole('button', { name: 'More', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Start a new project…' }).click();
    const welcome = welcomeDialog(page);
    const pick = async (name: string, content: string) => {
      const chooser = page.waitForEvent('filechooser');
      await welcome.getByRole('button', { name: 'Open a backup' }).click();
      await (await chooser).setFiles(jsonFile(name, content));
    };

    await pick('notes.txt', 'Chapter one: the orchard');
    const error = welcome.getByRole('alert');
    await error.waitFor();
    const notJson = await page.evaluate(() => {
      try {
        JSON.parse('Chapter one: the orchard');
      } catch (failure) {
        return (failure as Error).message;
      }
    });
    expect(await error.textContent()).toBe(notJson);

    await pick('settings.json', '{"theme": "dark"}');
    await expect.poll(() => error.textContent()).toBe('That file is not a Tessaline project backup.');

    expect(await page.locator('.ptitle').textContent()).toBe('The Glass Orchard');
    await welcome.getByRole('button', { name: 'Keep the sample' }).click();
    await welcome.waitFor({ state: 'detached' });
    expect(await page.locator('.ptitle').textContent()).toBe('The Glass Orchard');
    const after = await storedMeta(page);
    expect(after.nodes).toEqual(before.nodes);
  });
});
