// The longest time the page stops answering while it opens a backup of one 10 MB document, and one
// whose item has a 1 MB title, then shows that item, in chromium driving the built page (`npm run build`
// first). Goal: under 1 s. The figure is the longest task the engine reports (long-task entries), from
// choosing the file until the whole item is shown and the page is idle. PROFILE=1 prints the functions that
// took most of the time.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, bench, describe } from 'vitest';
import { useSite, type PageSession } from '../tests/e2e/harness';
import { chooseBackupInMenu, openProjectPage, projectOf } from '../tests/e2e/steps';
import { roundsFigure } from './figures';
import { hostileBackups, watchGaps, wholeDocument } from './hostile-backups';

const site = useSite();
const folder = mkdtempSync(join(tmpdir(), 'tessaline-hostile-bench-'));
const figures: Record<string, number[]> = {};
const { data, ids } = projectOf({ Harbour: '<p>The ferry came in.</p>' });

afterAll(() => {
  for (const [name, times] of Object.entries(figures)) console.log(roundsFigure(name, times));
  rmSync(folder, { recursive: true, force: true });
});

async function watchLongTasks(page: Page): Promise<void> {
  await page.evaluate(() => {
    const seen: number[] = [];
    (window as { longTasks?: number[] }).longTasks = seen;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) seen.push(entry.duration);
    }).observe({ type: 'longtask' });
  });
}

/** Print the functions of the page that took the most time, by their own time. */
async function profiled<T>(session: PageSession, run: () => Promise<T>): Promise<T> {
  if (!process.env.PROFILE) return run();
  const cdp = await session.context.newCDPSession(session.page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 1000 });
  await cdp.send('Profiler.start');
  const result = await run();
  const { profile } = await cdp.send('Profiler.stop');
  const self = new Map<string, number>();
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const deltas = profile.timeDeltas ?? [];
  (profile.samples ?? []).forEach((id, i) => {
    const frame = byId.get(id)!.callFrame;
    const key = `${frame.functionName || '(anonymous)'} ${frame.url.split('/').pop()}:${frame.lineNumber}:${frame.columnNumber}`;
    self.set(key, (self.get(key) ?? 0) + (deltas[i] ?? 0) / 1000);
  });
  const top = [...self].sort((a, b) => b[1] - a[1]).slice(0, 15);
  console.log(top.map(([key, ms]) => `${ms.toFixed(0).padStart(7)} ms  ${key}`).join('\n'));
  return result;
}

describe.each(hostileBackups(folder))('%s', (name, path, blocks) => {
  bench(
    'open it and show the item',
    async () => {
      const session = await openProjectPage(site.browser, site.url, data, ids.Harbour);
      const { page } = session;
      try {
        await watchLongTasks(page);
        await page.evaluate(watchGaps);
        await profiled(session, async () => {
          await chooseBackupInMenu(page, { path });
          await page
            .locator('.toast', { hasText: 'Project opened from backup' })
            .waitFor({ timeout: 120_000 });
          // The import selects the backup's one text, which goes into its editor a part per frame.
          await page.waitForFunction(new Function(wholeDocument) as (blocks: number) => boolean, blocks, {
            timeout: 120_000,
          });
          await page.evaluate(() => new Promise((done) => setTimeout(done, 500)));
        });
        const tasks = await page.evaluate(() => (window as { longTasks?: number[] }).longTasks!);
        if (process.env.PROFILE) console.log(`long tasks: ${tasks.map(Math.round).join(' ')} ms`);
        const longest = Math.max(0, ...tasks);
        (figures[`${name}: longest stall`] ??= []).push(longest);
        (figures[`${name}: longest gap between timer turns`] ??= []).push(
          await page.evaluate(() => (window as { benchGaps?: { longest: number } }).benchGaps!.longest),
        );
      } finally {
        await session.context.close();
      }
    },
    { iterations: 3, warmupIterations: 0 },
  );
});
