// The Write view's page casts the theme's shadow from a drawn image: it must look like the
// box-shadow it stands for, in both colour schemes and after the desktop switches between them.
import type { Page } from 'playwright-core';
import { expect, it } from 'vitest';
import { useSite } from './harness';
import { openProjectPage, projectOf } from './steps';

const site = useSite();
const { data, ids } = projectOf({ Short: '<p>Begin the day.</p><p>Another line.</p>' });

/** Photograph the page with the shadow's reach around it. */
async function pageShot(page: Page): Promise<string> {
  const box = (await page.locator('.main .page').boundingBox())!;
  const clip = { x: box.x - 40, y: box.y - 40, width: box.width + 80, height: box.height + 80 };
  return (await page.screenshot({ clip })).toString('base64');
}

/** Give the largest difference of one colour channel between two photographs of one size. */
function largestDifference(page: Page, first: string, second: string): Promise<number> {
  return page.evaluate(
    async ([a, b]) => {
      const pixels = async (png: string) => {
        const image = new Image();
        image.src = `data:image/png;base64,${png}`;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d')!;
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, image.width, image.height).data;
      };
      const [x, y] = await Promise.all([pixels(a), pixels(b)]);
      if (x.length !== y.length) return Infinity;
      let largest = 0;
      for (let i = 0; i < x.length; i++) largest = Math.max(largest, Math.abs(x[i] - y[i]));
      return largest;
    },
    [first, second],
  );
}

it('casts the same shadow as a box-shadow would, light and dark, also after the desktop switches', async () => {
  const { context, page } = await openProjectPage(site.browser, site.url, data, ids.Short);
  const reference = await context.newPage();
  await reference.goto(page.url());
  await reference.addStyleTag({
    content: '.page::before { content: none !important } .page { box-shadow: var(--shadow) !important }',
  });
  for (const scheme of ['light', 'dark'] as const) {
    for (const shown of [page, reference]) await shown.emulateMedia({ colorScheme: scheme });
    const [drawn, real] = [await pageShot(page), await pageShot(reference)];
    // A missing or misplaced shadow differs by far more: the light one darkens the desk by 14 levels.
    expect(await largestDifference(page, drawn, real), scheme).toBeLessThanOrEqual(3);
  }
  await context.close();
});
