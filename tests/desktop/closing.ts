// Closing the desktop program's window as a window manager does, and typing through the X server
// the way a writer's keyboard does.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { Program, root, toEnd } from './program';
import { mainWindow, typeKeys } from './x11';

const closeRequestTool = join(root, 'build/tests/host/close_request');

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
  const start = performance.now();
  // Polled often: the time is a figure of the close benchmark.
  while (!hasEnded(pid)) {
    if (performance.now() - start > timeout) throw new Error(`timed out waiting for process ${pid} to end`);
    await sleep(5);
  }
  return performance.now() - start;
}

/** End the test's session, and the program with it where it is still running (a failed test). */
export async function finish(program: Program, pid: number): Promise<void> {
  if (!hasEnded(pid)) process.kill(pid, 'SIGKILL');
  await program.close();
}

/** Ask the window to close and wait until the program has ended; give how long that took, in milliseconds. */
export async function closeWindow(program: Program): Promise<number> {
  const pid = program.pid();
  requestClose(mainWindow(program));
  const took = await ending(pid);
  await finish(program, pid);
  return took;
}

/** Put the caret at the end of the named document's text, and the X keyboard focus on the window. */
export async function writeAtEnd(program: Program, title: string): Promise<string> {
  await program.clickRow(title);
  await program.type('.prose', toEnd);
  return mainWindow(program);
}

/** Give the text of a stored document of the project folder under a data folder. */
export function storedText(appData: string, id: string): string {
  const file = join(appData, 'projects/main/docs', `${id}.json`);
  return (JSON.parse(readFileSync(file, 'utf8')) as { html: string }).html;
}

/** Make a new project from the Novel template on the data folder; give the id of its "Scene 1". */
export async function createNovel(dataHome: string, name: string): Promise<string> {
  const program = await Program.start(dataHome);
  await program.createNovel(name);
  const sceneId = await program.rowId('Scene 1');
  await closeWindow(program);
  return sceneId;
}

/**
 * Start the program, type a word at the end of a document through the X keyboard and at once ask
 * the window to close; give how long the process took to end after the request, in milliseconds.
 */
export async function typeThenClose(dataHome: string, title: string, word: string): Promise<number> {
  const program = await Program.start(dataHome);
  const pid = program.pid();
  try {
    const window = await writeAtEnd(program, title);
    typeKeys(` ${word}`, 4);
    requestClose(window);
    return await ending(pid);
  } finally {
    await finish(program, pid);
  }
}
