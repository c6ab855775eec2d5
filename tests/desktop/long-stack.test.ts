// A long stack in the real window: built after its first screen, its last section takes a press
// and keys like the first, and a word typed while it is still being built is kept when it is left.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { writeDesktopFolder } from '../../bench/desktop-folder';
import { projectOf, type Outline } from '../e2e/steps';
import { Program, waitFor } from './program';
import { clickOn, focusMainWindow, press, typeKeys } from './x11';

const scenes: Outline = {};
for (let n = 1; n <= 120; n++) scenes[`Scene ${n}`] = `<p>Scene ${n}. ${'The tide turned. '.repeat(40)}</p>`;
const { data, ids } = projectOf({ Lone: '<p>Alone.</p>', Long: scenes });

let dataHome: string;
let program: Program;

beforeAll(async () => {
  if (!process.env.DISPLAY) throw new Error('needs an X display: run under xvfb-run');
  dataHome = mkdtempSync(join(tmpdir(), 'tessaline-stack-'));
  writeDesktopFolder(dataHome, { ...data, snaps: {}, selected: ids.Long });
  program = await Program.start(dataHome);
});

afterAll(async () => {
  await program?.close();
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

/** Wait until the document's stored text holds the words. */
async function storedWith(title: string, words: string): Promise<string> {
  const read = () => {
    try {
      return program.stored<{ html: string }>(`docs/${ids[title]}.json`).html;
    } catch {
      return '';
    }
  };
  await waitFor(() => read().includes(words), `"${words}" stored`, 20_000).catch(() => undefined);
  return read();
}

const sections = () => program.run<number>('return document.querySelectorAll(".sec .prose").length');

it('builds every section of the stack, and its last one takes a press and keys', async () => {
  const window = await focusMainWindow(program);
  await waitFor(async () => (await sections()) === 120, 'every section');
  const last = await program.run<unknown>('return [...document.querySelectorAll(".sec .prose")].at(-1)');
  await clickOn(program, window, last);
  press('ctrl+End');
  typeKeys(' Last words.');
  expect(await storedWith('Scene 120', 'Last words.')).toMatch(
    /The tide turned\.(\s|&nbsp;)+Last words\.<\/p>$/,
  );
});

it('keeps a word typed into the stack while it is still being built when it is left at once', async () => {
  const window = await focusMainWindow(program);
  await program.clickRow('Lone');
  await program.find('.ed .prose');
  await program.clickRow('Long');
  const first = await program.find('.sec .prose');
  await clickOn(program, window, first);
  press('ctrl+End');
  typeKeys(' Early word.', 20);
  // The writer sees the word on the page before pressing elsewhere.
  await waitFor(
    () => program.run<boolean>('return document.activeElement?.textContent?.endsWith("Early word.")'),
    'the typed word on the page',
  );
  // Through the same display as the keys, so that the press comes after them, as a writer's would.
  await clickOn(program, window, await program.findRow('Lone'));
  expect(await storedWith('Scene 1', 'Early word.')).toContain('Early word.');
});
