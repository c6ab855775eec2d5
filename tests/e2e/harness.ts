// Serves the built page on localhost and drives Debian's chromium against it.
import { createServer, type Server } from 'node:http';
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { extname, join, normalize, resolve } from 'node:path';
import { execFileSync } from 'node:child_process';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';

const distDir = resolve(import.meta.dirname, '../../dist');

const contentTypes: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
};

/** Serve dist/ on a free loopback port; unknown paths get the page document, as the desktop host does. */
export async function serveDist(): Promise<{ url: string; close: () => Promise<void> }> {
  if (!existsSync(join(distDir, 'index.html')))
    throw new Error('dist/ is missing: run `npm run build` first');
  const server: Server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://localhost').pathname);
    const file = normalize(join(distDir, path));
    const inside = file.startsWith(distDir + '/') && existsSync(file) && extname(file) !== '';
    const served = inside ? file : join(distDir, 'index.html');
    response.writeHead(200, { 'Content-Type': contentTypes[extname(served)] ?? 'application/octet-stream' });
    response.end(await readFile(served));
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const address = server.address();
  if (!address || typeof address === 'string') throw new Error('no server address');
  return {
    url: `http://127.0.0.1:${address.port}/`,
    close: () => new Promise((done) => server.close(() => done())),
  };
}

/** The chromium to drive: the CHROMIUM setting when given, else the one on PATH. */
function chromiumPath(): string {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], {
    encoding: 'utf8',
  }).trim();
}

/** Launch headless chromium with the flags this closed network needs. */
export function launchBrowser(): Promise<Browser> {
  const args = [
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

export interface PageSession {
  context: BrowserContext;
  page: Page;
}

/** Open the page in a fresh browser context (empty storage) at the given size. */
export async function openPage(
  browser: Browser,
  url: string,
  options: { width?: number; height?: number; colorScheme?: 'light' | 'dark' } = {},
): Promise<PageSession> {
  const context = await browser.newContext({
    viewport: { width: options.width ?? 1320, height: options.height ?? 860 },
    colorScheme: options.colorScheme ?? 'light',
    acceptDownloads: true,
  });
  const page = await context.newPage();
  await page.goto(url);
  return { context, page };
}

export interface Site {
  browser: Browser;
  url: string;
}

/** Serve dist/ and launch one browser for the calling test file, both closed after its last test. */
export function useSite(): Site {
  const site = {} as Site;
  let close: (() => Promise<void>) | undefined;
  beforeAll(async () => {
    const served = await serveDist();
    close = served.close;
    site.url = served.url;
    site.browser = await launchBrowser();
  });
  afterAll(async () => {
    await site.browser?.close();
    await close?.();
  });
  return site;
}
