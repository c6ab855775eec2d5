// Reopening a large project in the real window, where the selected document is read first and the
// others right after: one picked, typed into and searched for at once keeps its stored text, and a
// close right away writes no document over.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { writeDesktopFolder } from '../../bench/desktop-folder';
import { largeProject } from '../../bench/large-project';
import { closeWindow } from './closing';
import { Program, waitFor } from './program';
import { clickOn, focusMainWindow, press, typeKeys } from './x11';

const project = largeProject();
const find = (title: string) => Object.values(project.meta.nodes).find((node) => node.title === title)!.id;
const picked = find('Stack scene 1');
const searched = find('Scene 8.99');
project.contents[searched] = '<p>A quillwort grew by the last quay.</p>';

let dataHome: string;

beforeAll(() => {
  if (!process.env.DISPLAY) throw new Error('needs an X display: run under xvfb-run');
  dataHome = mkdtempSync(join(tmpdir(), 'tessaline-reopen-'));
  writeDesktopFolder(dataHome, project);
});

afterAll(() => {
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

it('keeps the stored text of a document picked, typed into and searched for at once, and writes no other over', async () => {
  const program = await Program.start(dataHome);
  const window = await focusMainWindow(program);
  await clickOn(program, window, await program.findRow('Stack scene 1'));
  // The page shows the picked document's own editor once its text is read.
  await waitFor(
    () =>
      program.run<boolean>(
        `return document.querySelector('#doc-title')?.value === 'Stack scene 1' && !!document.querySelector('.ed .prose')`,
      ),
    'the picked document',
  );
  await clickOn(program, window, await program.find('.ed .prose'));
  press('ctrl+End');
  typeKeys(' Late word.', 20);
  // A writer sees the words on the page before going on: a press can overtake keys still queued.
  await waitFor(
    () => program.run<boolean>(`return document.activeElement?.textContent?.endsWith('Late word.')`),
    'the typed words on the page',
  );
  await clickOn(program, window, await program.find('#binder-search'));
  typeKeys('quillwort', 20);
  const result = await program.findByText('.results .rt', 'Scene 8.99');
  expect(result).toBeTruthy();
  await closeWindow(program);

  const docs = join(program.appData, 'projects/main/docs');
  const stored = (id: string) =>
    (JSON.parse(readFileSync(join(docs, `${id}.json`), 'utf8')) as { html: string }).html;
  const plain = (html: string) =>
    html
      .replace(/<[^>]+>/g, '')
      .replace(/&nbsp;|\u00a0/g, ' ')
      .replace(/&amp;/g, '&');
  expect(plain(stored(picked))).toBe(`${plain(project.contents[picked])} Late word.`);
  const others = Object.keys(project.contents).filter((id) => id !== picked);
  expect(others.filter((id) => stored(id) !== project.contents[id])).toEqual([]);
  expect(readdirSync(docs).filter((name) => !name.endsWith('.json'))).toEqual([]);
});
