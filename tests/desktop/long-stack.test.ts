// A long stack in the real window: built after its first screen, its last section takes a press
// and keys like the first, a section far down shows its text at its true size before and after its
// editor is built, and a word typed while it is still being built is kept when it is left.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { writeDesktopFolder } from '../../bench/desktop-folder';
import { projectOf, type Outline } from '../e2e/steps';
import { Program, waitFor } from './program';
import { boxOf, clickOn, focusMainWindow, inkIn, press, savePng, screenshot, settled, typeKeys } from './x11';

// Every kind of block the editor writes, among plain scenes: the ones that an editor lays out
// differently from its stored markup (empty blocks, final line breaks, a leading scene break).
const kinds = [
  '',
  '<p></p><p></p>',
  '<hr><p>After the break.</p><hr>',
  '<p>Ends on a break.<br></p><p>Marked <strong><em>too<br></em></strong></p>',
  '<h1>Heading</h1><p></p><h3>Last heading</h3>',
  '<ul><li><p>One</p><ol start="3"><li><p>Three</p></li></ol></li></ul><blockquote><p>Quoted  twice.</p></blockquote>',
  'bare text <b>bold</b><div>from elsewhere</div>',
];
const scenes: Outline = {};
for (let n = 1; n <= 120; n++)
  scenes[`Scene ${n}`] =
    n > 60 && n <= 60 + kinds.length
      ? kinds[n - 61]!
      : `<p>Scene ${n}. ${'The tide turned. '.repeat(40)}</p>`;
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

it('shows a far section at the size its editor gives it, painted, and keeps what is typed there', async () => {
  const window = await focusMainWindow(program);
  await program.clickRow('Lone');
  await program.clickRow('Long');
  await waitFor(async () => (await sections()) === 120, 'every section');
  await settled(program);
  // Heights of sections far down before anything scrolls them near, then each once its editor is built.
  const far = Array.from({ length: kinds.length + 2 }, (_, i) => 59 + i);
  const height = (index: number, built: boolean) =>
    program.run<number>(
      `const section = document.querySelectorAll(".sec")[arguments[0]];
       return section.querySelector(".prose").isContentEditable === arguments[1] ? section.getBoundingClientRect().height : -1`,
      index,
      built,
    );
  const resting: number[] = [];
  for (const index of far) resting.push(await height(index, false));
  const shown: number[] = [];
  for (const index of far) {
    await program.run('document.querySelectorAll(".sec")[arguments[0]].scrollIntoView()', index);
    await settled(program);
    shown.push(await height(index, true));
  }
  expect(shown).toEqual(resting);

  // A section that was never near the screen shows its text once scrolled to, and takes a press and keys.
  const target = await program.run<unknown>(
    'return document.querySelectorAll(".sec")[100].querySelector(".prose")',
  );
  await program.run('arguments[0].scrollIntoView({ block: "center" })', target);
  await settled(program);
  const shot = screenshot(window);
  const box = await boxOf(program, target);
  const ink = inkIn(shot, { ...box, height: Math.min(box.height, 60) });
  if (ink < 0.02) console.log('far section not painted:', savePng(shot, 'far-section'));
  expect(ink).toBeGreaterThan(0.02);
  await clickOn(program, window, target);
  press('ctrl+End');
  typeKeys(' Far words.');
  expect(await storedWith('Scene 101', 'Far words.')).toMatch(/Far words\.<\/p>$/);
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
