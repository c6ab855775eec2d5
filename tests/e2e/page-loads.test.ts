import { expect, it } from 'vitest';
import { openPage, useSite } from './harness';

const site = useSite();

it('serves the page document titled Tessaline with its app element', async () => {
  const { context, page } = await openPage(site.browser, site.url);
  expect(await page.title()).toBe('Tessaline');
  expect(await page.locator('#app').count()).toBe(1);
  await context.close();
});
