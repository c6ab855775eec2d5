import { afterEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { projectKey, storageKeyPrefix } from '../../frontend/core/storage/backend';
import type { ProjectMeta } from '../../frontend/core/types';
import { type PageSession, useSite } from './harness';
import { binderChildTitles, openProjectPage, projectOf } from './steps';

const site = useSite();
let session: PageSession | undefined;

afterEach(async () => {
  await session?.context.close();
  session = undefined;
});

const { data, ids } = projectOf({
  Chapter: {
    Arrival: '<p>The ship came in at dawn.</p>',
    Market: '<p>Fish and salt.</p>',
    Departure: '<p>They left.</p>',
  },
});
data.meta.nodes[ids.Arrival].label = 'l3';
data.meta.nodes[ids.Market].label = 'l3';

async function open(selected: string): Promise<Page> {
  session = await openProjectPage(site.browser, site.url, data, ids[selected]);
  return session.page;
}

const binderRow = (page: Page, title: string) =>
  page.locator('[data-binder-row]').filter({ has: page.locator('.title').getByText(title, { exact: true }) });

const cardTitles = (page: Page) =>
  page
    .locator('li.card input.ct')
    .evaluateAll((fields) => fields.map((field) => (field as HTMLInputElement).value));

/** Wait until every change is written, then read the stored outline. */
async function storedMeta(page: Page): Promise<ProjectMeta> {
  await page.locator('.save', { hasText: 'Saved' }).waitFor();
  return page.evaluate((key) => JSON.parse(localStorage.getItem(key)!), storageKeyPrefix + projectKey);
}

describe('Cards view', () => {
  it('reorders cards with the earlier and later buttons and by dragging, and the Binder follows', async () => {
    const page = await open('Chapter');
    await page.getByRole('tab', { name: 'Cards' }).click();
    expect(await cardTitles(page)).toEqual(['Arrival', 'Market', 'Departure']);

    await page.getByRole('button', { name: 'Move Arrival later' }).click();
    expect(await cardTitles(page)).toEqual(['Market', 'Arrival', 'Departure']);
    await page.getByRole('button', { name: 'Move Departure earlier' }).click();
    expect(await cardTitles(page)).toEqual(['Market', 'Departure', 'Arrival']);
    expect(await binderChildTitles(page, 'Chapter')).toEqual(['Market', 'Departure', 'Arrival']);

    const card = (title: string) => page.locator(`li.card[data-card="${ids[title]}"]`);
    const box = (await card('Market').boundingBox())!;
    await card('Arrival').dragTo(card('Market'), { targetPosition: { x: 20, y: box.height - 20 } });
    expect(await cardTitles(page)).toEqual(['Arrival', 'Market', 'Departure']);
    await card('Arrival').dragTo(card('Departure'), {
      targetPosition: { x: box.width - 20, y: box.height - 20 },
    });
    expect(await cardTitles(page)).toEqual(['Market', 'Departure', 'Arrival']);
    expect(await binderChildTitles(page, 'Chapter')).toEqual(['Market', 'Departure', 'Arrival']);
    expect(await page.locator('li.card.over, li.card.dragging').count()).toBe(0);
  });

  it('opens a card in the Write view', async () => {
    const page = await open('Chapter');
    await page.getByRole('tab', { name: 'Cards' }).click();
    await page.getByRole('button', { name: 'Open Market' }).click();
    expect(await page.getByRole('tab', { name: 'Write' }).getAttribute('aria-selected')).toBe('true');
    expect(await binderRow(page, 'Market').getAttribute('aria-selected')).toBe('true');
  });
});

describe('Outline view', () => {
  it('shows a status edited in the outline in the Inspector', async () => {
    const page = await open('Chapter');
    await page.getByRole('tab', { name: 'Outline' }).click();
    await page.getByRole('combobox', { name: 'Status for Market' }).selectOption({ label: 'Revised Draft' });
    await page.locator('tr', { has: page.getByRole('combobox', { name: 'Status for Market' }) }).click();
    expect(await page.locator('.inspector h2').textContent()).toBe('Market');
    expect(await page.locator('#insp-status option:checked').textContent()).toBe('Revised Draft');
    expect(await page.locator('h1', { hasText: 'Chapter' }).count()).toBe(1);
  });
});

describe('Inspector', () => {
  it('restores a snapshot and keeps the replaced text as "Before restoring"', async () => {
    const page = await open('Arrival');
    await page.getByRole('button', { name: 'Take snapshot' }).click();
    const editor = page.locator('.ProseMirror').first();
    await editor.click();
    await page.keyboard.press('End');
    await page.keyboard.type(' A storm came too.');
    await page.locator('.dwc', { hasText: '10 words' }).waitFor();

    await page.locator('.snaps .row').first().click();
    await page.locator('.snaps').getByRole('button', { name: 'Restore' }).click();
    await expect.poll(() => editor.textContent()).toBe('The ship came in at dawn.');
    const rows = page.locator('.snaps .row');
    expect(await rows.count()).toBe(2);
    expect(await rows.first().textContent()).toContain('Before restoring');
    await rows.first().click();
    expect(await page.locator('.snaps .preview').textContent()).toBe(
      'The ship came in at dawn. A storm came too.',
    );
  });

  it('removes a label that is in use from the project and from every item that carried it', async () => {
    const page = await open('Arrival');
    expect(await binderRow(page, 'Market').locator('.dot').count()).toBe(1);
    await page.getByRole('tab', { name: 'Project' }).click();
    await page.getByRole('button', { name: 'Remove label Scene' }).click();
    expect(await page.getByRole('button', { name: 'Remove label Scene' }).count()).toBe(0);
    expect(await binderRow(page, 'Market').locator('.dot').count()).toBe(0);
    await page.getByRole('tab', { name: 'Document' }).click();
    expect(await page.locator('#insp-label').inputValue()).toBe('');
    const meta = await storedMeta(page);
    expect([meta.nodes[ids.Arrival].label, meta.nodes[ids.Market].label]).toEqual([null, null]);
    expect(meta.labels.map((label) => label.id)).not.toContain('l3');
  });

  it('stores a target entered as a negative number or as text as 0', async () => {
    const page = await open('Arrival');
    const target = page.locator('#insp-target');
    await target.fill('500');
    await target.press('Tab');
    expect((await storedMeta(page)).nodes[ids.Arrival].target).toBe(500);
    await target.fill('-20');
    await target.press('Tab');
    expect(await target.inputValue()).toBe('');
    expect((await storedMeta(page)).nodes[ids.Arrival].target).toBe(0);

    await page.getByRole('tab', { name: 'Project' }).click();
    const manuscript = page.locator('#t-draft');
    await manuscript.click();
    await page.keyboard.press('ControlOrMeta+A');
    await page.keyboard.type('e');
    await manuscript.press('Tab');
    expect(await manuscript.inputValue()).toBe('0');
    expect((await storedMeta(page)).targets.draft).toBe(0);
  });

  it('keeps edits from the views and the Inspector across a reload', async () => {
    const page = await open('Chapter');
    await page.getByRole('tab', { name: 'Cards' }).click();
    await page.getByRole('textbox', { name: 'Synopsis for Market' }).fill('Haggling over salt.');
    await page.getByRole('tab', { name: 'Outline' }).click();
    const title = page
      .locator('tr', { has: page.getByRole('button', { name: 'Open Departure' }) })
      .locator('.ti');
    await title.fill('Farewell');
    await title.press('Enter');
    await page.locator('#insp-notes').fill('Check the tide tables.');
    await page.getByRole('tab', { name: 'Project' }).click();
    await page.locator('#proj-title').fill('The Salt Coast');
    await page.locator('#proj-title').press('Tab');
    await page.getByRole('textbox', { name: 'Label name' }).first().fill('Idea');
    await page.getByRole('textbox', { name: 'Label name' }).first().press('Tab');
    await storedMeta(page);

    await page.reload();
    await page.locator('.shell').waitFor();
    await binderRow(page, 'Chapter').click();
    await page.getByRole('tab', { name: 'Outline' }).click();
    expect(await page.getByRole('textbox', { name: 'Synopsis for Market' }).inputValue()).toBe(
      'Haggling over salt.',
    );
    expect(await page.getByRole('button', { name: 'Open Farewell' }).count()).toBe(1);
    await page.locator('tr', { has: page.getByRole('button', { name: 'Open Farewell' }) }).click();
    expect(await page.locator('#insp-notes').inputValue()).toBe('Check the tide tables.');
    await page.getByRole('tab', { name: 'Project' }).click();
    expect(await page.locator('#proj-title').inputValue()).toBe('The Salt Coast');
    expect(await page.getByRole('textbox', { name: 'Label name' }).first().inputValue()).toBe('Idea');
  });
});
