// Page-level steps shared by the browser tests.
import type { Browser, Locator, Page } from 'playwright-core';
import { newNode } from '../../frontend/core/model';
import { projectKey, storageKeyPrefix } from '../../frontend/core/storage/backend';
import { newProjectSkeleton } from '../../frontend/core/templates';
import type { BinderNode, ProjectData } from '../../frontend/core/types';
import { openPage, type PageSession } from './harness';
import { buildProject, type TreeSpec } from '../unit/fixtures';

/** A Manuscript's contents: a string is a text holding that HTML, an object a folder of further items. */
export interface Outline {
  [title: string]: string | Outline;
}

/** Make a project whose Manuscript holds the outline; `ids` maps each title (and "Manuscript") to its id. */
export function projectOf(outline: Outline): { data: ProjectData; ids: Record<string, string> } {
  const { meta, add, draft, contents } = newProjectSkeleton('Test Book', 'Tester');
  const ids: Record<string, string> = { Manuscript: draft.id };
  const file = (items: Outline, parent: BinderNode) => {
    for (const [title, item] of Object.entries(items)) {
      const node = add(newNode(typeof item === 'string' ? 'text' : 'folder', title), parent);
      ids[title] = node.id;
      if (typeof item === 'string') contents[node.id] = item;
      else file(item, node);
    }
  };
  file(outline, draft);
  return { data: { meta, contents }, ids };
}

/**
 * Open the page on a project stored in browser storage as if saved earlier, with the given node selected.
 * `prepare` runs before the page loads the project (install a clock, add init scripts).
 */
export async function openProjectPage(
  browser: Browser,
  url: string,
  data: ProjectData,
  selected: string,
  prepare?: (session: PageSession) => Promise<void>,
): Promise<PageSession> {
  const session = await openPage(browser, url);
  const records: [string, unknown][] = [
    [projectKey, { ...data.meta, ui: { selected } }],
    ...Object.entries(data.contents).map(([id, html]): [string, unknown] => [
      `${projectKey}/doc/${id}`,
      { html },
    ]),
    ...Object.entries(data.snaps ?? {}).map(([id, list]): [string, unknown] => [
      `${projectKey}/snap/${id}`,
      { list },
    ]),
  ];
  await session.page.evaluate(
    ({ prefix, records }) => {
      localStorage.clear();
      for (const [key, value] of records) localStorage.setItem(prefix + key, JSON.stringify(value));
    },
    { prefix: storageKeyPrefix, records },
  );
  await prepare?.(session);
  await session.page.reload();
  await session.page.locator('.shell').waitFor();
  return session;
}

/** Write the text of a backup file holding a project built from nested node descriptions. */
export function backupText(tree: TreeSpec, title = 'Test Project'): string {
  const { meta, contents } = buildProject(tree, title);
  return JSON.stringify({ tessaline: 1, meta, contents, snaps: {} }, null, 1);
}

/** Wait until the workspace has replaced the loading screen. */
export async function workspaceReady(page: Page): Promise<void> {
  await page.locator('.shell').waitFor();
}

/** Make the sample shown at first start the writer's own project, closing the welcome dialog. */
export async function keepTheSample(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Keep the sample' }).click();
  await page.getByRole('dialog').waitFor({ state: 'detached' });
}

/** A file to hand to a file picker. */
export function jsonFile(name: string, text: string) {
  return { name, mimeType: 'application/json', buffer: Buffer.from(text) };
}

/**
 * Make a backup the writer's own project: through the welcome dialog's "Open a backup" while it
 * shows (over the sample at first start), else through the More menu's "Open a backup…".
 */
export async function openBackup(page: Page, text: string, name = 'Test Project backup.json'): Promise<void> {
  const welcome = page.getByRole('dialog', { name: 'Start a project' });
  if (await welcome.isVisible()) {
    const chooser = page.waitForEvent('filechooser');
    await welcome.getByRole('button', { name: 'Open a backup' }).click();
    await (await chooser).setFiles(jsonFile(name, text));
    await welcome.waitFor({ state: 'detached' });
    return;
  }
  await chooseBackupInMenu(page, text, name);
  await page.locator('.toast', { hasText: 'Project opened from backup' }).waitFor();
}

/**
 * Choose a file through the More menu's "Open a backup…", whatever comes of it: a text, or the path
 * of a file on disk (which the browser reads itself, much faster for large files).
 */
export async function chooseBackupInMenu(
  page: Page,
  file: string | { path: string },
  name = 'Test Project backup.json',
): Promise<void> {
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'More', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Open a backup…' }).click();
  await (await chooser).setFiles(typeof file === 'string' ? jsonFile(name, file) : file.path);
}

/** The Binder row whose title is exactly this text. */
export function binderRow(page: Page, title: string): Locator {
  return page.locator(`[data-binder-row]:has(> .title:text-is(${JSON.stringify(title)}))`);
}

/** The titles of the Binder rows one level below the row with this title, in order. */
export function binderChildTitles(page: Page, title: string): Promise<string[]> {
  return page.evaluate((parent) => {
    const rows = [...document.querySelectorAll<HTMLElement>('[data-binder-row]')];
    const titleOf = (row: HTMLElement) => row.querySelector(':scope > .title')?.textContent ?? '';
    const level = (row: HTMLElement) => Number(row.getAttribute('aria-level'));
    const at = rows.findIndex((row) => titleOf(row) === parent);
    const below: string[] = [];
    for (const row of rows.slice(at + 1)) {
      if (level(row) <= level(rows[at])) break;
      if (level(row) === level(rows[at]) + 1) below.push(titleOf(row));
    }
    return below;
  }, title);
}

/** Select a node by clicking its row in the Binder. */
export async function selectInBinder(page: Page, title: string): Promise<void> {
  await binderRow(page, title).click();
}
