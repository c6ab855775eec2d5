// A project folder damaged between runs or removed while the program runs: the window says what is
// wrong, keeps what it cannot read, stores nothing anywhere else, and "Try again" mends what it can.
import { mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { Program, toEnd, waitFor } from './program';

let dataHome: string;
let program: Program | undefined;

beforeAll(() => {
  dataHome = mkdtempSync(join(tmpdir(), 'tessaline-damaged-'));
});

afterAll(async () => {
  await program?.close();
  rmSync(dataHome, { recursive: true, force: true });
});

const folder = () => join(program!.appData, 'projects/main');
const banner = () => program!.text('[role=alert] .msg');

async function restart(): Promise<Program> {
  await program?.close();
  program = await Program.start(dataHome);
  return program;
}

it('opens a project whose docs folder became a file only once the folder is mended, storing nothing elsewhere', async () => {
  const first = await restart();
  await first.createNovel('Harbour Book');
  await first.clickRow('Scene 1');
  await first.write('.prose', 'The ferry came in.');
  await first.close();
  program = undefined;

  const docs = join(dataHome, 'com.tallowmere.writer/projects/main/docs');
  renameSync(docs, `${docs}-moved`);
  writeFileSync(docs, 'not a folder');
  const second = await restart();
  const message = await waitFor(banner, 'the banner');
  expect(message).toMatch(/^Could not open your project\. The project folder cannot be used\./);
  expect(await second.saveState()).not.toBe('Saved');
  expect(await second.run<number>('return localStorage.length')).toBe(0);

  rmSync(docs);
  renameSync(`${docs}-moved`, docs);
  await second.click(await second.findByText('[role=alert] button', 'Try again'));
  await waitFor(async () => (await second.text('.ptitle')) === 'Harbour Book', 'the project');
  await second.clickRow('Scene 1');
  await waitFor(async () => (await second.text('.prose'))?.includes('The ferry came in.'), 'the text');
  expect(await second.run<number>('return localStorage.length')).toBe(0);
});

it('writes the whole open project again on "Try again" after the project folder was removed', async () => {
  const open = program!;
  const scene = await open.rowId('Scene 1');
  rmSync(join(program!.appData, 'projects'), { recursive: true });
  await open.type('.prose', toEnd + ' Then the fog.');
  await waitFor(async () => (await open.saveState()) === 'Not saved', '"Not saved"');
  await open.click(await open.findByText('[role=alert] button', 'Try again'));
  await open.saved();
  expect(open.stored<{ html: string }>(`docs/${scene}.json`).html).toBe(
    '<p>The ferry came in. Then the fog.</p>',
  );
  expect(Object.keys(open.stored<{ nodes: object }>('project.json').nodes).length).toBeGreaterThan(3);
});

it('keeps a document file cut short aside and names the document, and the rest opens as stored', async () => {
  const scene = await program!.rowId('Scene 1');
  await program!.close();
  program = undefined;
  const path = join(dataHome, `com.tallowmere.writer/projects/main/docs/${scene}.json`);
  const cut = readFileSync(path, 'utf8').slice(0, 20);
  writeFileSync(path, cut);
  const again = await restart();
  expect(await waitFor(banner, 'the banner')).toBe(
    '“Scene 1” could not be read: its damaged file is kept aside.',
  );
  expect(await again.text('.ptitle')).toBe('Harbour Book');
  const aside = readdirSync(join(folder(), 'docs')).filter((name) => name.startsWith(`${scene}.damaged-`));
  expect(aside.map((name) => readFileSync(join(folder(), 'docs', name), 'utf8'))).toEqual([cut]);
  await again.clickRow('Scene 1');
  await again.type('.prose', 'Written again.');
  await again.click(await again.findByText('[role=alert] button', 'Try again'));
  await again.saved();
  expect(again.stored<{ html: string }>(`docs/${scene}.json`).html).toBe('<p>Written again.</p>');
  expect(readFileSync(join(folder(), 'docs', aside[0]), 'utf8')).toBe(cut);
});
