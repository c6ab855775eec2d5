import { afterAll, beforeAll, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser, openPage, serveDist } from './harness';

let server: Awaited<ReturnType<typeof serveDist>>;
let browser: Browser;

beforeAll(async () => {
  server = await serveDist();
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

it('serves the page document titled Tessaline with its app element', async () => {
  const { context, page } = await openPage(browser, server.url);
  expect(await page.title()).toBe('Tessaline');
  expect(await page.locator('#app').count()).toBe(1);
  await context.close();
});
