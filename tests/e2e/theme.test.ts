import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openPage, useSite } from './harness';

const site = useSite();

/** The body's background colour and the root's colour scheme as the engine resolves them. */
function palette(page: Page) {
  return page.evaluate(() => ({
    desk: getComputedStyle(document.body).backgroundColor,
    scheme: getComputedStyle(document.documentElement).colorScheme,
  }));
}

const light = { desk: 'rgb(236, 239, 241)', scheme: 'light' };
const dark = { desk: 'rgb(13, 12, 20)', scheme: 'dark' };

describe('the palette', () => {
  it.each([
    ['light', 'by default', 'light', null],
    ['dark', 'on a dark desktop', 'dark', null],
    ['light', 'on a dark desktop when forced light', 'dark', 'light'],
    ['dark', 'on a light desktop when forced dark', 'light', 'dark'],
  ] as const)('shows the %s set %s', async (name, _how, system, forced) => {
    const { context, page } = await openPage(site.browser, site.url, { colorScheme: system });
    if (forced) await page.evaluate((t) => document.documentElement.setAttribute('data-theme', t), forced);
    expect(await palette(page)).toEqual(name === 'dark' ? dark : light);
    await context.close();
  });

  it('follows the desktop when it switches while the page runs', async () => {
    const { context, page } = await openPage(site.browser, site.url, { colorScheme: 'light' });
    expect(await palette(page)).toEqual(light);
    await page.emulateMedia({ colorScheme: 'dark' });
    expect(await palette(page)).toEqual(dark);
    await context.close();
  });
});

describe('the global rules', () => {
  it('lays every icon out 18px square whatever size its attributes ask for', async () => {
    const { context, page } = await openPage(site.browser, site.url);
    const box = await page.evaluate(() => {
      const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
      svg.setAttribute('class', 'i');
      svg.setAttribute('width', '14');
      svg.setAttribute('height', '14');
      const row = document.createElement('div');
      row.style.cssText = 'display:flex;width:4px';
      row.append(svg);
      document.body.append(row);
      const { width, height } = svg.getBoundingClientRect();
      return { width, height, stroke: getComputedStyle(svg).strokeWidth };
    });
    expect(box).toEqual({ width: 18, height: 18, stroke: '1.6px' });
    await context.close();
  });

  it('drops style-sheet transitions and animations when reduced motion is asked for', async () => {
    const { context, page } = await openPage(site.browser, site.url);
    const motion = () =>
      page.evaluate(() => {
        let probe = document.getElementById('probe');
        if (!probe) {
          const style = document.createElement('style');
          style.textContent = '#probe{transition:opacity 1s;animation:spin 1s infinite}@keyframes spin{}';
          document.head.append(style);
          probe = document.createElement('div');
          probe.id = 'probe';
          document.body.append(probe);
        }
        const css = getComputedStyle(probe);
        return [css.transitionDuration, css.animationName];
      });
    expect(await motion()).toEqual(['1s', 'spin']);
    await page.emulateMedia({ reducedMotion: 'reduce' });
    expect(await motion()).toEqual(['0s', 'none']);
    await context.close();
  });
});

describe('the dialog headings', () => {
  it('are set in the page font, in the welcome and the Compile dialog alike', async () => {
    const { context, page } = await openPage(site.browser, site.url);
    const family = (selector: string) =>
      page
        .locator(selector)
        .evaluate((heading) => getComputedStyle(heading).fontFamily.split(',')[0].replaceAll('"', ''));
    expect(await family('#wl-title')).toBe('Newsreader');
    await page.getByRole('button', { name: 'Keep the sample' }).click();
    await page.getByRole('button', { name: 'Compile', exact: true }).click();
    expect(await family('#cmp-title')).toBe('Newsreader');
    await context.close();
  });
});

describe('the font faces', () => {
  it('fetch the vietnamese files only for vietnamese text, and nothing for the inline subsets', async () => {
    const { context, page } = await openPage(site.browser, site.url);
    const fetched: string[] = [];
    page.on('request', (request) => {
      const file = /\/assets\/([a-z-]+-\d+-\w+)-[\w-]{8}\.woff2$/.exec(request.url())?.[1];
      if (file) fetched.push(file);
    });
    const load = (family: string, text: string) =>
      page.evaluate(
        async ([family, text]) => {
          const line = document.createElement('p');
          line.style.fontFamily = `var(${family})`;
          line.textContent = text;
          document.body.append(line);
          await document.fonts.ready;
        },
        [family, text],
      );
    await load('--f-page', 'Plain words');
    expect(fetched).not.toContain('newsreader-vietnamese-400-normal');
    await load('--f-page', 'Tiếng Việt');
    expect(fetched).toContain('newsreader-vietnamese-400-normal');
    await load('--f-ui', 'Ѣ');
    await load('--f-num', 'Ѣ Tiếng');
    expect(fetched.filter((file) => /cyrillic-ext|jetbrains-mono-vietnamese/.test(file))).toEqual([]);
    await context.close();
  });
});
