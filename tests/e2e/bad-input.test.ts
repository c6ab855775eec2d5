// Files and pastes from outside: refused with a message, or reduced to document text, never hanging the page.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { type PageSession, useSite } from './harness';
import {
  backupText,
  binderRow,
  chooseBackupInMenu,
  openProjectPage,
  projectOf,
  selectInBinder,
} from './steps';
import { text } from '../unit/fixtures';

const site = useSite();
let session: PageSession | undefined;
let files: string;

beforeAll(() => {
  files = mkdtempSync(join(tmpdir(), 'tessaline-bad-input-'));
});

afterEach(async () => {
  await session?.context.close();
  session = undefined;
});

afterAll(() => {
  if (files) rmSync(files, { recursive: true, force: true });
});

/** Put a large file on disk, so that the browser reads it itself rather than through the driver. */
function onDisk(name: string, text: string): { path: string } {
  const path = join(files, name);
  writeFileSync(path, text);
  return { path };
}

const { data, ids } = projectOf({ Harbour: '<p>The ferry came in through the fog.</p>', Quay: '' });

async function openOwnProject(): Promise<Page> {
  session = await openProjectPage(site.browser, site.url, data, ids.Harbour);
  return session.page;
}

/** Everything the page stores and shows of the open project. */
async function projectState(page: Page) {
  return {
    stored: await page.evaluate(() =>
      Object.entries(localStorage).filter(([key]) => key.startsWith('mirel:')),
    ),
    rows: await page.locator('[data-binder-row] > .title').allTextContents(),
    editor: await page.locator('.prose').first().innerHTML(),
  };
}

/** The tag and attribute names inside the elements the selector finds, leaving out the editor view's own helpers. */
function markupOf(page: Page, selector: string): Promise<{ tags: string[]; attributes: string[] }> {
  return page.evaluate((selector) => {
    const tags = new Set<string>();
    const attributes = new Set<string>();
    for (const root of document.querySelectorAll(selector))
      for (const element of root.querySelectorAll('*:not([class^="ProseMirror-"])')) {
        tags.add(element.localName);
        for (const attribute of element.attributes) attributes.add(`${element.localName}[${attribute.name}]`);
      }
    return { tags: [...tags].sort(), attributes: [...attributes].sort() };
  }, selector);
}

const documentTags = [
  'blockquote',
  'br',
  'em',
  'h1',
  'h2',
  'h3',
  'hr',
  'li',
  'ol',
  'p',
  's',
  'strong',
  'u',
  'ul',
];

/** A JSON array nested this many levels deep. */
const nested = (depth: number) => '['.repeat(depth) + ']'.repeat(depth);

/** The text of a valid backup of one text with this HTML, its other members optionally replaced. */
function backupWith(html: string, extra: Record<string, unknown> = {}): string {
  return JSON.stringify({ ...JSON.parse(backupText({ manuscript: [text('Inbound', { html })] })), ...extra });
}

describe('a file that is not a backup', () => {
  it.each([
    ['plain text', 'Chapter One\nIt was a dark night.', /JSON/],
    ['JSON cut short', backupText({ manuscript: [text('Inbound')] }).slice(0, -40), /JSON/],
    ['a JSON list', '[1, 2, 3]', /^That file is not a Tessaline project backup\.$/],
    ['JSON null', 'null', /^That file is not a Tessaline project backup\.$/],
    [
      'a meta without its Manuscript',
      '{"meta": {"nodes": {}}}',
      /^That file is not a Tessaline project backup\.$/,
    ],
    [
      'a meta whose nodes are a list',
      '{"meta": {"nodes": [], "draftId": "x"}}',
      /^That file is not a Tessaline project backup\.$/,
    ],
    [
      'a backup whose labels are an object',
      () => backupWith('<p>in</p>', { meta: { ...JSON.parse(backupWith('')).meta, labels: { a: 1 } } }),
      /^That file is not a Tessaline project backup\.$/,
    ],
    [
      'a backup that lists an item twice at the top',
      () => {
        const { meta } = JSON.parse(backupWith(''));
        return backupWith('', { meta: { ...meta, top: [...meta.top, meta.top[0]] } });
      },
      /^That file is not a Tessaline project backup\.$/,
    ],
    ['JSON nested 200,000 levels deep', nested(200_000), /./],
    [
      '30 MB of JSON that is not a backup',
      () =>
        onDisk(
          'rows.json',
          JSON.stringify({ rows: Array(600_000).fill('lorem ipsum dolor sit amet, consectetur adipiscing') }),
        ),
      /^That file is not a Tessaline project backup\.$/,
    ],
  ])('%s is refused with its message and the open project stays as it was', async (_, file, message) => {
    const page = await openOwnProject();
    const before = await projectState(page);
    await chooseBackupInMenu(page, typeof file === 'function' ? file() : file);
    const toast = page.locator('.toast');
    await toast.waitFor();
    expect(await toast.textContent()).toMatch(message);
    expect(await toast.textContent()).not.toContain('Project opened from backup');
    expect(await projectState(page)).toEqual(before);
    await page.locator('.prose').first().click();
    await page.keyboard.type(' Still here.');
    await expect.poll(() => page.locator('.prose').first().textContent()).toContain('Still here.');
  });
});

describe('a backup from outside', () => {
  const hostile = [
    '<p>Before<script>window.ran = "script"</script> after.</p>',
    '<p onclick="window.ran = \'click\'" style="color:red" class="x" data-x="1">Styled <b>bold</b> <a href="javascript:window.ran=1">link</a></p>',
    '<img src="x" onerror="window.ran = \'img\'">',
    '<iframe src="javascript:parent.ran = \'frame\'"></iframe><svg onload="window.ran = \'svg\'"><circle r="4"/></svg>',
    '<h4>Level four</h4><ol start="3" onmouseover="window.ran = \'ol\'"><li><p>Third</p></li></ol>',
    '<form action="https://example.com"><input value="in a form"><button>Send</button></form>',
  ].join('');

  it('opens with scripts and event attributes removed from the editor, the compile preview and every compiled file', async () => {
    const page = await openOwnProject();
    await chooseBackupInMenu(page, backupWith(hostile));
    await page.locator('.toast', { hasText: 'Project opened from backup' }).waitFor();
    await selectInBinder(page, 'Inbound');
    await expect.poll(() => page.locator('.prose').first().textContent()).toContain('Before after.');

    const editor = await markupOf(page, '.prose');
    expect(editor.tags.filter((tag) => !documentTags.includes(tag))).toEqual([]);
    expect(editor.attributes).toEqual(['ol[start]']);

    await page.getByRole('button', { name: 'Compile', exact: true }).click();
    const dialog = page.getByRole('dialog');
    for (const format of ['Standard manuscript', 'Reading copy', 'Markdown', 'Plain text']) {
      await dialog.locator(`label.fmt:has(.fn:text-is(${JSON.stringify(format)}))`).click();
      await expect.poll(() => dialog.locator('.preview .paper').textContent()).toContain('Before');
      const scenes = await markupOf(page, '.preview .cp-scene');
      expect(scenes.tags.filter((tag) => !documentTags.includes(tag))).toEqual([]);
      expect(scenes.attributes.filter((attribute) => attribute !== 'ol[start]')).toEqual([]);
      const download = page.waitForEvent('download');
      await dialog.getByRole('button', { name: `Export ${format}` }).click();
      const file = await readFile((await (await download).path())!, 'utf8');
      expect(file).toMatch(/Before\s*after\./);
      expect(file).toContain('Level four');
      expect(file).not.toMatch(/window\.ran|<script|onerror|onclick|<img|<iframe|<form|javascript:/);
    }
    expect(await page.evaluate(() => (window as { ran?: unknown }).ran)).toBeUndefined();
  });

  it('opens a 30 MB backup of 1,600 documents without hanging, says it cannot all be stored, and keeps typing', async () => {
    const paragraph = '<p>' + 'The tide turned under the pier and the boats swung round. '.repeat(6) + '</p>';
    const documents = Array.from({ length: 1600 }, (_, i) =>
      text(`Scene ${i + 1}`, { html: paragraph.repeat(55) }),
    );
    const file = backupText({ manuscript: documents }, 'Long Book');
    expect(file.length).toBeGreaterThan(30e6);
    const page = await openOwnProject();
    await chooseBackupInMenu(page, onDisk('long.json', file));
    await page.locator('.toast', { hasText: 'Project opened from backup' }).waitFor({ timeout: 30_000 });
    expect(await binderRow(page, 'Scene 1').getAttribute('aria-setsize')).toBe('1600');
    // Browser storage holds far less than this: the save fails and says so, the project stays open.
    await expect
      .poll(() => page.getByRole('alert').textContent())
      .toContain('Browser storage is full or blocked.');
    await page.locator('.prose').first().click();
    await page.keyboard.type(' Still here.');
    await expect.poll(() => page.locator('.prose').first().textContent()).toContain('Still here.');
  });
});

describe('a label colour from outside', () => {
  it('fetches nothing it names, in the Binder, the Cards and the Outline, and the stored form still paints', async () => {
    const tracker = new URL('tracker.png', site.url).href;
    const file = JSON.parse(
      backupText({ manuscript: [text('Hostile', { label: 'lh' }), text('Plain', { label: 'lp' })] }),
    );
    file.meta.labels = [
      { id: 'lh', name: 'Hostile', color: `url(${tracker})` },
      { id: 'lp', name: 'Plain', color: '#4f7cac' },
    ];
    const page = await openOwnProject();
    const requested: string[] = [];
    page.on('request', (request) => requested.push(request.url()));
    await chooseBackupInMenu(page, JSON.stringify(file));
    await page.locator('.toast', { hasText: 'Project opened from backup' }).waitFor();
    await selectInBinder(page, 'Manuscript');
    const backgrounds = (scope: string) =>
      page
        .locator(`${scope} .dot`)
        .evaluateAll((dots) =>
          dots.map(
            (dot) => getComputedStyle(dot).backgroundColor + ' ' + getComputedStyle(dot).backgroundImage,
          ),
        );
    const shown: Record<string, string[]> = {};
    for (const [view, scope] of [
      ['Write', '[data-binder-row]'],
      ['Cards', '.board'],
      ['Outline', 'table'],
    ]) {
      await page.getByRole('tab', { name: view }).click();
      await expect.poll(() => page.locator(`${scope} .dot`).count()).toBe(2);
      shown[view] = await backgrounds(scope);
    }
    // An image named in a style is fetched as soon as its element is styled.
    await page.waitForTimeout(300);
    expect(requested.filter((url) => url.includes('tracker'))).toEqual([]);
    const painted = ['rgba(0, 0, 0, 0) none', 'rgb(79, 124, 172) none'];
    expect(shown).toEqual({ Write: painted, Cards: painted, Outline: painted });
  });
});

describe('pasting from another program', () => {
  it('keeps only document text from a very large page, and typing goes on after it', async () => {
    const page = await openOwnProject();
    await selectInBinder(page, 'Quay');
    const prose = page.locator('.prose').first();
    await prose.click();
    // A word processor's page: one style sheet of many rules, then thousands of styled blocks.
    const size = await page.evaluate(() => {
      const rules = Array.from({ length: 200 }, (_, i) => `p.c${i}, li.c${i} { margin: 0 0 ${i}px }`);
      const row = (i: number) =>
        `<div style="font: 12px Arial"><span data-id="${i}"><h5>Heading ${i}</h5>` +
        `<p class="MsoNormal c${i % 200}" onclick="window.ran = 1">Row ${i} with <a href="https://example.com/${i}">a link</a>, ` +
        `<font color="red">old markup</font>, <b>bold</b> and <i>italic</i>.</p>` +
        `<table><tr><td>cell ${i}</td><td><img src="https://example.com/${i}.png" onerror="window.ran = 2"></td></tr></table>` +
        `<ul><li class="c${i % 200}">item ${i}</li></ul><script>window.ran = 3</script></span></div>`;
      const html =
        `<html><head><meta charset="utf-8"><style>${rules.join('\n')} p.MsoNormal { font-weight: bold }</style></head>` +
        `<body>${Array.from({ length: 3000 }, (_, i) => row(i)).join('')}</body></html>`;
      const clipboardData = new DataTransfer();
      clipboardData.setData('text/html', html);
      clipboardData.setData('text/plain', 'plain');
      document
        .querySelector('.prose')!
        .dispatchEvent(new ClipboardEvent('paste', { clipboardData, bubbles: true, cancelable: true }));
      return html.length;
    });
    expect(size).toBeGreaterThan(1e6);
    await expect.poll(() => prose.textContent()).toContain('Row 2999 with a link');
    await page.keyboard.type('Typed after.');
    await expect.poll(() => prose.textContent()).toContain('Typed after.');

    const editor = await markupOf(page, '.prose');
    expect(editor.tags.filter((tag) => !documentTags.includes(tag))).toEqual([]);
    expect(editor.attributes).toEqual([]);
    expect(await page.evaluate(() => (window as { ran?: unknown }).ran)).toBeUndefined();
    // What reaches storage is the editor's own form too.
    const key = `mirel:proj-main/doc/${ids.Quay}`;
    const stored = () => page.evaluate((key) => localStorage.getItem(key) ?? '', key);
    await expect.poll(stored, { timeout: 10_000 }).toContain('Typed after.');
    const tags = new Set((JSON.parse(await stored()).html as string).match(/(?<=<)[a-z0-9]+/g));
    expect([...tags].filter((tag) => !documentTags.includes(tag))).toEqual([]);
  });
});
