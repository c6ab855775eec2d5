// A person's pointer and keyboard on the program's window, sent through the X server rather than
// through the web driver, so the engine handles them as it handles a writer's.
import { execFileSync } from 'node:child_process';
import { type Program, waitFor } from './program';

const xdotool = (...args: string[]) => execFileSync('xdotool', args, { encoding: 'utf8', timeout: 15_000 });

/**
 * Find the program's main window (the window of both its process and its title: other programs may
 * have windows open too), raise it above them, give it the keyboard, and give its X id.
 */
export async function focusMainWindow(program: Program): Promise<string> {
  const found = xdotool(
    'search',
    '--sync',
    '--all',
    '--onlyvisible',
    '--pid',
    String(program.pid()),
    '--name',
    '^Tessaline$',
  );
  const window = found.trim().split('\n')[0]!;
  xdotool('windowraise', window);
  xdotool('windowfocus', '--sync', window);
  await waitFor(() => program.run<boolean>('return document.hasFocus()'), 'the window to have the keyboard');
  return window;
}

/** Press the left button at a point of the window's page, in its CSS pixels. */
export function clickInWindow(window: string, x: number, y: number): void {
  xdotool('mousemove', '--sync', '--window', window, String(Math.round(x)), String(Math.round(y)));
  xdotool('click', '1');
}

/** Type the text key by key, at a writer's pace. */
export function typeOnKeyboard(text: string): void {
  xdotool('type', '--delay', '60', text);
}

/** Press one key or chord, such as "Return" or "alt+n". */
export function pressKey(key: string): void {
  xdotool('key', '--clearmodifiers', key);
}
