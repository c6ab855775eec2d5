// Times keys from the engine's trace of the page's main thread: from a key reaching the page to the
// end of the paint that shows it, as the main thread's busy time and as the whole span.
import type { Page } from 'playwright-core';

export interface KeyTiming {
  /** From the key reaching the page to the end of the paint that shows it. */
  toPaint: number;
  /** The page's own work in that span: the busy time of its main thread, without the idle waits. */
  work: number;
}

interface TraceEvent {
  name: string;
  ph: string;
  ts: number;
  dur?: number;
  pid: number;
  tid: number;
  args?: { data?: { type?: string } };
}

/** Wait for the page to paint what has changed, and give the time then. */
export function afterPaint(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((done) =>
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => done(performance.now());
          channel.port2.postMessage(null);
        }),
      ),
  );
}

/** Record the engine's trace of the page's main thread while `run` runs. */
async function traced(page: Page, run: () => Promise<void>): Promise<TraceEvent[]> {
  const cdp = await page.context().newCDPSession(page);
  const events: TraceEvent[] = [];
  cdp.on('Tracing.dataCollected', ({ value }) => events.push(...(value as unknown as TraceEvent[])));
  await cdp.send('Tracing.start', { categories: 'devtools.timeline,toplevel', transferMode: 'ReportEvents' });
  await run();
  const complete = new Promise((done) => cdp.once('Tracing.tracingComplete', done));
  await cdp.send('Tracing.end');
  await complete;
  await cdp.detach();
  return events;
}

/** Time each key of the trace: from its keydown to the end of the first paint (its layerizing) after its input. */
function keyTimings(events: TraceEvent[]): KeyTiming[] {
  const spans = events.filter((e) => e.ph === 'X' && e.dur !== undefined);
  const dispatches = (type: string) =>
    spans
      .filter((e) => e.name === 'EventDispatch' && e.args?.data?.type === type)
      .sort((x, y) => x.ts - y.ts);
  const keydowns = dispatches('keydown');
  if (keydowns.length === 0) return [];
  const { pid, tid } = keydowns[0];
  const onMain = spans.filter((e) => e.pid === pid && e.tid === tid);
  const tasks = onMain.filter((e) => e.name === 'ThreadControllerImpl::RunTask');
  const frames = onMain.filter((e) => e.name === 'Layerize').sort((x, y) => x.ts - y.ts);
  const inputs = dispatches('input');
  const timings: KeyTiming[] = [];
  for (const key of keydowns) {
    const input = inputs.find((e) => e.ts > key.ts);
    const frame = input && frames.find((e) => e.ts >= input.ts + input.dur!);
    if (!frame) continue;
    const end = frame.ts + frame.dur!;
    const busy = tasks.reduce(
      (sum, t) => sum + Math.max(0, Math.min(end, t.ts + t.dur!) - Math.max(key.ts, t.ts)),
      0,
    );
    timings.push({ toPaint: (end - key.ts) / 1000, work: busy / 1000 });
  }
  return timings;
}

/** Time each key that `typing` presses, from key press to paint. */
export async function timedKeys(page: Page, typing: () => Promise<void>): Promise<KeyTiming[]> {
  return keyTimings(
    await traced(page, async () => {
      await typing();
      await afterPaint(page);
    }),
  );
}
