// The program's window through the X server: the pointer and keys a person uses, and screenshots of
// what the window really shows (not the engine's own idea of it).
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { type Program, waitFor } from './program';

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** What the window showed at one moment: its pixels as RGB bytes, row by row. */
export interface Shot {
  width: number;
  height: number;
  rgb: Buffer;
}

const xdotool = (...args: string[]) => execFileSync('xdotool', args, { encoding: 'utf8', timeout: 15_000 });

/**
 * Find the program's main window (the window of both its process and its title: other programs may
 * have windows open too), raise it above them, give it the keyboard, and give its X id.
 */
export function mainWindow(program: Program): string {
  const id = xdotool(
    'search',
    '--sync',
    '--all',
    '--onlyvisible',
    '--pid',
    String(program.pid()),
    '--name',
    '^Tessaline$',
  )
    .trim()
    .split('\n')[0]!;
  xdotool('windowraise', id);
  xdotool('windowfocus', '--sync', id);
  return id;
}

/** Give the main window the keyboard and wait until the page knows it has it; give the window's id. */
export async function focusMainWindow(program: Program): Promise<string> {
  const window = mainWindow(program);
  await waitFor(() => program.run<boolean>('return document.hasFocus()'), 'the window to have the keyboard');
  return window;
}

/** Press the left button at a point of the window's page, in its CSS pixels. */
export function clickInWindow(window: string, x: number, y: number): void {
  xdotool('mousemove', '--sync', '--window', window, String(Math.round(x)), String(Math.round(y)));
  xdotool('click', '1');
}

function geometry(window: string): Box {
  const values = Object.fromEntries(
    xdotool('getwindowgeometry', '--shell', window)
      .trim()
      .split('\n')
      .map((line) => line.split('=')),
  );
  return {
    x: Number(values.X),
    y: Number(values.Y),
    width: Number(values.WIDTH),
    height: Number(values.HEIGHT),
  };
}

/** Give the box of an element in the page, in the window's pixels. */
export function boxOf(program: Program, element: unknown): Promise<Box> {
  return program.run<Box>(
    'const r = arguments[0].getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }',
    element,
  );
}

/** Move the pointer to the middle of an element and press the left button there. */
export async function clickOn(program: Program, window: string, element: unknown): Promise<void> {
  await program.run('arguments[0].scrollIntoView({ block: "nearest" })', element);
  const box = await boxOf(program, element);
  const origin = geometry(window);
  const x = Math.round(origin.x + box.x + box.width / 2);
  const y = Math.round(origin.y + box.y + box.height / 2);
  xdotool('mousemove', String(x), String(y), 'click', '1');
}

/** Type text on the keyboard, one key at a time, with a delay in ms between keys (a writer's pace by default). */
export function typeKeys(text: string, delay = 60): void {
  xdotool('type', '--delay', String(delay), text);
}

/** Press keys such as "Return" or "ctrl+k". */
export function press(...keys: string[]): void {
  xdotool('key', '--clearmodifiers', ...keys);
}

/** Wait until the page has drawn the frames that follow what was just done. */
export async function settled(program: Program): Promise<void> {
  await program.session.runAsync(
    'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 150)))',
  );
}

/** Take a screenshot of the window as the X server shows it. */
export function screenshot(window: string): Shot {
  const { width, height } = geometry(window);
  const rgb = execFileSync('import', ['-silent', '-window', window, '-depth', '8', 'rgb:-'], {
    maxBuffer: width * height * 3 + 1024,
    timeout: 15_000,
  });
  return { width, height, rgb };
}

/** Save a screenshot as a PNG file to look at, and give its path. */
export function savePng(shot: Shot, name: string): string {
  const path = join(tmpdir(), `${name}-${Date.now()}.png`);
  execFileSync('convert', ['-size', `${shot.width}x${shot.height}`, '-depth', '8', 'rgb:-', path], {
    input: shot.rgb,
  });
  return path;
}

/**
 * Give the share of a box's pixels that differ clearly from the box's commonest colour, its
 * background: about 0.05–0.3 for a line of text, 0 where nothing is drawn on the background.
 */
export function inkIn(shot: Shot, box: Box): number {
  const left = Math.max(0, Math.ceil(box.x));
  const top = Math.max(0, Math.ceil(box.y));
  const right = Math.min(shot.width, Math.floor(box.x + box.width));
  const bottom = Math.min(shot.height, Math.floor(box.y + box.height));
  const pixels: number[] = [];
  for (let y = top; y < bottom; y++)
    for (let x = left; x < right; x++) {
      const at = (y * shot.width + x) * 3;
      pixels.push((shot.rgb[at]! << 16) | (shot.rgb[at + 1]! << 8) | shot.rgb[at + 2]!);
    }
  if (pixels.length === 0) return 0;
  const counts = new Map<number, number>();
  for (const pixel of pixels) counts.set(pixel, (counts.get(pixel) ?? 0) + 1);
  const background = [...counts].reduce((a, b) => (b[1] > a[1] ? b : a))[0];
  const distance = (pixel: number) =>
    Math.abs((pixel >> 16) - (background >> 16)) +
    Math.abs(((pixel >> 8) & 255) - ((background >> 8) & 255)) +
    Math.abs((pixel & 255) - (background & 255));
  return pixels.filter((pixel) => distance(pixel) > 60).length / pixels.length;
}
