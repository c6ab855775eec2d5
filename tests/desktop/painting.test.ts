// What the writer just did shows in the real window: rows, cards and pages paint their current
// text, also behind a dialog. Pointer and keys go through the X server, and the checks read
// screenshots of the window.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Program, waitFor } from './program';
import {
  boxOf,
  clickOn,
  inkIn,
  mainWindow,
  press,
  savePng,
  screenshot,
  settled,
  typeKeys,
  type Box,
} from './x11';

let dataHome: string;
let program: Program;
let window: string;

beforeAll(async () => {
  if (!process.env.DISPLAY) throw new Error('needs an X display: run under xvfb-run');
  dataHome = mkdtempSync(join(tmpdir(), 'tessaline-paint-'));
  program = await Program.start(dataHome);
  // Wide enough that the Binder shows beside the Compile dialog.
  await program.session.setRect({ x: 0, y: 0, width: 1900, height: 1040 });
  window = mainWindow(program);
  await clickOn(program, window, await program.findByText('button', 'Keep the sample'));
  await waitFor(
    () => program.run<boolean>('return !document.querySelector(".scrim")'),
    'the welcome dialog to close',
  );
});

afterAll(async () => {
  await program?.close();
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

/** Expect each named element to show drawn text in a screenshot of the window. */
async function expectPainted(elements: Record<string, unknown>): Promise<void> {
  await settled(program);
  const shot = screenshot(window);
  const boxes: [string, Box][] = [];
  for (const [name, element] of Object.entries(elements)) boxes.push([name, await boxOf(program, element)]);
  const blank = boxes.filter(([, box]) => inkIn(shot, box) < 0.01).map(([name]) => name);
  expect(blank, `blank in ${blank.length ? savePng(shot, 'tessaline-blank') : ''}`).toEqual([]);
}

/** Expect every Binder title and search result in sight to show drawn text. */
async function expectTitlesPainted(step: string): Promise<void> {
  await settled(program);
  const shot = screenshot(window);
  const titles = await program.run<[string, Box][]>(
    `return [...document.querySelectorAll('[data-binder-row] > .title, .res .rt')]
       .filter((title) => !title.closest('.tree.away'))
       .map((title) => [title.textContent, title.getBoundingClientRect().toJSON()])
       .filter(([, box]) => box.width > 0 && box.bottom <= innerHeight)`,
  );
  expect(titles.length).toBeGreaterThan(3);
  const blank = titles.filter(([, box]) => inkIn(shot, box) < 0.01).map(([title]) => title);
  expect(blank, `${step}: blank in ${blank.length ? savePng(shot, 'tessaline-blank') : ''}`).toEqual([]);
}

/** Click the first element the selector names once the page has settled. */
async function clickFirst(selector: string): Promise<void> {
  await settled(program);
  await clickOn(program, window, await program.find(selector));
}

describe('the window paints what the writer did', () => {
  it('shows a new document’s name in its Binder row and the words typed on its page', async () => {
    await clickOn(program, window, await program.findRow('Morning at the pans'));
    await clickOn(program, window, await program.findByText('.foot button', 'Document'));
    await waitFor(
      () => program.run<boolean>('return document.activeElement?.matches("input.rename")'),
      'the name field',
    );
    typeKeys('Harbour');
    press('Return');
    const row = await program.findRow('Harbour');
    await clickOn(program, window, await program.find('.prose'));
    typeKeys('The gulls came in.');
    await waitFor(async () => (await program.text('.prose')) === 'The gulls came in.', 'the typed text');

    await expectPainted({ 'the row’s title': row, 'the typed text': await program.find('.prose p') });
  });

  it('keeps every Binder title painted through moves by key, a rename, a new folder and a search', async () => {
    await clickOn(program, window, await program.findRow('The notice'));
    press('Down', 'Down', 'Up');
    await clickFirst('.prose p');
    await expectTitlesPainted('after moving by key');
    await clickOn(program, window, await program.findRow('Night tally'));
    press('F2');
    typeKeys('Night count');
    press('Return');
    await clickFirst('.prose p');
    await expectTitlesPainted('after a rename');
    await clickOn(program, window, await program.findByText('.foot button', 'Folder'));
    typeKeys('Ideas');
    press('Return');
    await clickFirst('.stackhead h1');
    await expectTitlesPainted('after a new folder');
    await clickFirst('#binder-search');
    typeKeys('the');
    await clickOn(program, window, await program.findByText('.res .rt', 'The notice'));
    await clickFirst('.prose p');
    await expectTitlesPainted('after picking a search result');
    await clickFirst('#binder-search');
    press('ctrl+a', 'BackSpace');
    await clickFirst('.prose p');
    await expectTitlesPainted('after clearing the search');
  });

  it('shows the name typed into a card added with "Add card"', async () => {
    await clickOn(program, window, await program.findByText('[role=tab]', 'Cards'));
    await clickOn(program, window, await program.findByText('.addcard button', 'Add card'));
    await waitFor(
      () => program.run<boolean>('return document.activeElement?.matches(".card input.ct")'),
      'the new card',
    );
    typeKeys('Tide');
    press('Return');
    const card = await waitFor(
      () =>
        program.run<unknown>(
          'return [...document.querySelectorAll(".card input.ct")].find((input) => input.value === "Tide")',
        ),
      'the card named Tide',
    );
    await expectPainted({ 'the card’s title': card, 'the row’s title': await program.findRow('Tide') });
  });

  const dialogs: [string, () => Promise<void>, () => Promise<void>][] = [
    ['the palette', async () => press('ctrl+k'), async () => press('Escape')],
    [
      'the Compile dialog',
      async () => clickOn(program, window, await program.find('button[aria-label="Compile"]')),
      async () => press('Escape'),
    ],
    [
      'the welcome dialog',
      async () => {
        press('ctrl+k');
        typeKeys('Start a new');
        press('Return');
      },
      async () => clickOn(program, window, await program.findByText('button', 'Keep the sample')),
    ],
  ];

  it.each(dialogs)('keeps the text behind %s painted', async (_, open, close) => {
    await clickOn(program, window, await program.findByText('[role=tab]', 'Write'));
    await clickOn(program, window, await program.findRow('Chapter 1: The Pans'));
    // A paragraph of a built editor: a section's resting text gives way to its editor's own.
    await clickOn(program, window, await program.find('.sec .prose[contenteditable="true"] p'));
    typeKeys(' Salt.');
    await waitFor(async () => (await program.text('.sec .prose'))?.includes(' Salt.'), 'the typed text');
    await open();
    await waitFor(
      () => program.run<boolean>('return !!document.querySelector("[role=dialog]")'),
      'the dialog',
    );
    await settled(program);

    // Every paragraph of the page and every Binder title that the dialog's box leaves in sight.
    const uncovered = await program.run<[string, unknown][]>(
      `const dialog = document.querySelector('[role=dialog]').getBoundingClientRect();
       const apart = (r) => r.bottom <= dialog.top || r.top >= dialog.bottom || r.right <= dialog.left || r.left >= dialog.right;
       return [...document.querySelectorAll('.sec .prose p, [data-binder-row] > .title')].filter((element) => {
         const r = element.getBoundingClientRect();
         return r.width > 0 && r.top >= 0 && r.bottom <= innerHeight && apart(r);
       }).map((element) => [element.textContent.slice(0, 40), element]);`,
    );
    expect(uncovered.length).toBeGreaterThan(3);
    await expectPainted(Object.fromEntries(uncovered));
    await close();
    await waitFor(
      () => program.run<boolean>('return !document.querySelector("[role=dialog]")'),
      'the dialog to close',
    );
  });
});
