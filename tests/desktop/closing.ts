// Closing the desktop program's window as a window manager does, and typing through the X server
// the way a writer's keyboard does.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Program, root, toEnd, waitFor } from './program';

const closeRequestTool = join(root, 'build/tests/host/close_request');

/** Give the X window of the program's main window. */
export function mainWindow(program: Program): string {
  return execFileSync(
    'xdotool',
    ['search', '--onlyvisible', '--pid', String(program.pid()), '--name', '^Tessaline$'],
    { encoding: 'utf8' },
  ).trim();
}

/** Send the window the close request a window manager sends: WM_PROTOCOLS with WM_DELETE_WINDOW. */
export function requestClose(window: string): void {
  execFileSync(closeRequestTool, [window]);
}

/** Tell whether the process has ended (one its parent has not yet reaped counts as ended). */
export function hasEnded(pid: number): boolean {
  try {
    return readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].startsWith('Z');
  } catch {
    return true;
  }
}

/** Wait until the process has ended; give how long that took, in milliseconds. */
export async function ending(pid: number, timeout = 15_000): Promise<number> {
  const start = Date.now();
  await waitFor(() => hasEnded(pid), `process ${pid} to end`, timeout);
  return Date.now() - start;
}

/** End the test's session, and the program with it where it is still running (a failed test). */
export async function finish(program: Program, pid: number): Promise<void> {
  if (!hasEnded(pid)) process.kill(pid, 'SIGKILL');
  await program.close();
}

/** Ask the window to close and wait until the program has ended. */
export async function closeWindow(program: Program): Promise<void> {
  const pid = program.pid();
  requestClose(mainWindow(program));
  await ending(pid);
  await finish(program, pid);
}

/** Put the caret at the end of the named document's text, and the X keyboard focus on the window. */
export async function writeAtEnd(program: Program, title: string): Promise<string> {
  await program.clickRow(title);
  await program.type('.prose', toEnd);
  const window = mainWindow(program);
  execFileSync('xdotool', ['windowfocus', '--sync', window]);
  return window;
}

/** Type through the X server's keyboard into the focused window. */
export function typeKeys(text: string): void {
  execFileSync('xdotool', ['type', '--delay', '4', text]);
}

/** Give the text of a stored document of the project folder under a data folder. */
export function storedText(appData: string, id: string): string {
  const file = join(appData, 'projects/main/docs', `${id}.json`);
  return (JSON.parse(readFileSync(file, 'utf8')) as { html: string }).html;
}

/**
 * Start the program, type a word at the end of a document through the X keyboard and at once ask
 * the window to close; give once the process has ended.
 */
export async function typeThenClose(dataHome: string, title: string, word: string): Promise<void> {
  const program = await Program.start(dataHome);
  const pid = program.pid();
  try {
    const window = await writeAtEnd(program, title);
    typeKeys(` ${word}`);
    requestClose(window);
    await ending(pid);
  } finally {
    await finish(program, pid);
  }
}
