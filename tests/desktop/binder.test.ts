// The Binder of a large project in the real window, where only its rows near the screen are built:
// rows scrolled to with the wheel are painted, a row dragged onto one of them lands there, and the
// keyboard reaches a parent far above, all through the X server.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { writeDesktopFolder } from '../../bench/desktop-folder';
import { largeProject } from '../../bench/large-project';
import type { ProjectMeta } from '../../frontend/core/types';
import { Program, waitFor } from './program';
import { boxOf, clickOn, focusMainWindow, inkIn, press, screenshot, settled } from './x11';

const project = largeProject();
const find = (title: string) => Object.values(project.meta.nodes).find((node) => node.title === title)!.id;

let dataHome: string;
let program: Program | undefined;

beforeAll(() => {
  if (!process.env.DISPLAY) throw new Error('needs an X display: run under xvfb-run');
  dataHome = mkdtempSync(join(tmpdir(), 'tessaline-binder-'));
  writeDesktopFolder(dataHome, project);
});

afterAll(async () => {
  await program?.close();
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

const xdotool = (...args: string[]) => execFileSync('xdotool', args, { encoding: 'utf8', timeout: 15_000 });

/** Move the pointer to a point of the window's page, in its CSS pixels. */
function pointAt(window: string, x: number, y: number): void {
  xdotool('mousemove', '--sync', '--window', window, String(Math.round(x)), String(Math.round(y)));
}

it('paints rows scrolled to with the wheel, drops a row onto one of them and reaches a far parent by key', async () => {
  program = await Program.start(dataHome);
  const window = await focusMainWindow(program);
  const tree = await program.find('[role="tree"]');
  const pane = await boxOf(program, tree);
  expect(
    await program.run<number>('return document.querySelectorAll("[data-binder-row]").length'),
  ).toBeLessThan(200);

  // Down to the end of the Manuscript with the wheel, as a writer scrolls.
  pointAt(window, pane.x + pane.width / 2, pane.y + pane.height / 2);
  await waitFor(
    async () => {
      xdotool('click', '--repeat', '200', '--delay', '2', '5');
      return program!.run<boolean>(
        'return [...document.querySelectorAll("[data-binder-row] > .title")].some((t) => t.textContent === "Research")',
      );
    },
    'the end of the tree',
    60_000,
  );
  await settled(program);
  const target = await program.findRow('Scene 8.90');
  const dragged = await program.findRow('Scene 8.95');
  const over = await boxOf(program, target);
  const from = await boxOf(program, dragged);
  expect(over.y).toBeGreaterThan(pane.y);
  expect(inkIn(screenshot(window), over)).toBeGreaterThan(0.02);

  // A hand's drag: press, move in small steps onto the middle of the row, let go.
  pointAt(window, from.x + 30, from.y + from.height / 2);
  xdotool('mousedown', '1');
  const steps = 24;
  for (let i = 1; i <= steps; i++) {
    const y = from.y + from.height / 2 + ((over.y + over.height / 2 - from.y - from.height / 2) * i) / steps;
    pointAt(window, over.x + 30, y);
  }
  await waitFor(
    () => program!.run<boolean>('return !!document.querySelector(".drop-inside")'),
    'the drop ring',
  );
  xdotool('mouseup', '1');
  await program.saved();
  const stored = JSON.parse(
    readFileSync(join(program.appData, 'projects/main/project.json'), 'utf8'),
  ) as ProjectMeta;
  expect(stored.nodes[find('Scene 8.90')].children).toEqual([find('Scene 8.95')]);

  // From a scene near the end to its chapter, 90 rows up and not built until then.
  await clickOn(program, window, await program.findRow('Scene 8.98'));
  expect(
    await program.run<boolean>(`return !document.querySelector('[data-binder-row="${find('Chapter 8')}"]')`),
  ).toBe(true);
  press('Left');
  await waitFor(
    () =>
      program!.run<boolean>(
        `return document.activeElement?.getAttribute('data-binder-row') === arguments[0]`,
        find('Chapter 8'),
      ),
    'the chapter row focused',
  );
  await settled(program);
  const chapter = await boxOf(program, await program.findRow('Chapter 8'));
  expect(chapter.y).toBeGreaterThanOrEqual(pane.y);
  expect(chapter.y + chapter.height).toBeLessThanOrEqual(pane.y + pane.height);
  expect(inkIn(screenshot(window), chapter)).toBeGreaterThan(0.02);
});
