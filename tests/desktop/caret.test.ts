// A writer's press on the empty part of a new document's page in the real window, then typing on
// in focus mode.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { Program, waitFor } from './program';
import { clickInWindow, focusMainWindow, press, typeKeys } from './x11';

let dataHome: string;
let program: Program;

beforeAll(async () => {
  if (!process.env.DISPLAY) throw new Error('needs an X display: run under xvfb-run');
  dataHome = mkdtempSync(join(tmpdir(), 'tessaline-press-'));
  program = await Program.start(dataHome);
});

afterAll(async () => {
  await program?.close();
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

/** The stored text of a document, or null while it has no file. */
function storedText(id: string): string | null {
  try {
    return program.stored<{ html: string }>(`docs/${id}.json`).html;
  } catch {
    return null;
  }
}

it('writes into a new document from a press in the empty lower half of its page', async () => {
  await program.click(await program.findByText('label.tpl .tt', 'Blank'));
  await program.click(await program.findByText('button', 'Create project'));
  await program.saved();
  const window = await focusMainWindow(program);
  press('alt+n');
  await program.find('[data-binder-row] input[aria-label="Name"]');
  typeKeys('Opening');
  press('Return');
  const id = await waitFor(() => program.rowId('Opening'), 'the new row');
  await waitFor(
    () => program.run<boolean>(`return document.activeElement?.getAttribute('aria-label') !== 'Name'`),
    'the rename to end',
  );

  const page = await program.run<{ x: number; y: number; width: number; height: number }>(
    `const r = document.querySelector('.main .page').getBoundingClientRect();
     return { x: r.x, y: r.y, width: r.width, height: r.height }`,
  );
  const scrolled = () =>
    program.run<number>(`return document.querySelector('.main [data-scroll]').scrollTop`);
  clickInWindow(window, page.x + page.width * 0.6, page.y + page.height * 0.75);
  typeKeys('Snow fell');
  await waitFor(() => storedText(id) === '<p>Snow fell</p>', 'the typed text to be stored').catch(
    () => undefined,
  );
  expect(storedText(id)).toBe('<p>Snow fell</p>');
  // The page has not scrolled its title away.
  expect(await scrolled()).toBe(0);
});

it('holds the line being typed on the typewriter line in focus mode', async () => {
  press('alt+f');
  await program.find('.compose .prose');
  for (let line = 0; line < 14; line++) {
    press('Return');
    typeKeys('a word');
  }
  const below = await program.run<number>(
    `const caret = getSelection().getRangeAt(0).getClientRects()[0];
     const box = document.querySelector('.compose [data-scroll]').getBoundingClientRect();
     return caret.top - (box.top + box.height * 0.45)`,
  );
  expect(Math.abs(below)).toBeLessThanOrEqual(5);
});
