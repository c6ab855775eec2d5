// The whole program in a real window, as a writer uses it from the first start to the next day's.
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Contents, ProjectMeta, SnapshotMap } from '../../frontend/core/types';
import { keys, Program, root, toEnd, waitFor } from './program';

let dataHome: string;
let out: string;
let program: Program;
const ids: Record<string, string> = {};

interface Backup {
  tessaline: number;
  meta: ProjectMeta;
  contents: Contents;
  snaps: SnapshotMap;
}

beforeAll(async () => {
  if (!process.env.DISPLAY) throw new Error('needs an X display: run under xvfb-run');
  dataHome = mkdtempSync(join(tmpdir(), 'tessaline-desktop-'));
  out = mkdtempSync(join(tmpdir(), 'tessaline-out-'));
  program = await Program.start(dataHome);
});

afterAll(async () => {
  await program?.close();
  for (const folder of [dataHome, out]) if (folder) rmSync(folder, { recursive: true, force: true });
});

const projectFolder = () => join(program.appData, 'projects/main');

/** The titles of the children of a node, as the stored outline holds them. */
function storedChildren(id: string): string[] {
  const meta = program.stored<ProjectMeta>('project.json');
  return meta.nodes[id]!.children.map((child) => meta.nodes[child]!.title);
}

/** Wait until a file of the project folder holds this value, then check it. */
async function expectStored(path: string, value: unknown): Promise<void> {
  const same = () => {
    try {
      return JSON.stringify(program.stored(path)) === JSON.stringify(value);
    } catch {
      return false;
    }
  };
  await waitFor(same, `${path} to be stored`).catch(() => undefined);
  expect(program.stored(path)).toEqual(value);
}

describe('a writer’s first day', () => {
  it('first start shows the sample behind the welcome dialog, stores nothing and serves the 70 embedded assets', async () => {
    expect(await program.text('[role=dialog] h2')).toBe('Start a project');
    expect(await program.text('.ptitle')).toBe('The Salt Road');
    expect(await program.saveState()).toBe('Not saving');
    expect(readdirSync(projectFolder()).sort()).toEqual(['docs', 'snaps']);
    expect(readdirSync(join(projectFolder(), 'docs'))).toEqual([]);

    // The table is built from the page's build output: every file there, byte for byte, and no other.
    const files = ['index.html', ...readdirSync(join(root, 'dist/assets')).map((name) => `assets/${name}`)];
    expect(files).toHaveLength(70);
    const kinds = files.map((file) => file.replace(/^assets\/|-[\w-]{8}(?=\.)/g, '').replace(/^.*\./, ''));
    expect(kinds.filter((kind) => kind === 'js')).toHaveLength(4);
    expect(kinds.filter((kind) => kind === 'css')).toHaveLength(1);
    expect(kinds.filter((kind) => kind === 'woff' || kind === 'woff2')).toHaveLength(64);
    const served = await program.session.runAsync<Record<string, string>>(
      `const [paths, done] = arguments;
       Promise.all(paths.map(async (path) => {
         const bytes = await (await fetch('/' + path)).arrayBuffer();
         const digest = await crypto.subtle.digest('SHA-256', bytes);
         return [path, [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('')];
       })).then((pairs) => done(Object.fromEntries(pairs)), (error) => done(String(error)));`,
      files,
    );
    for (const file of files)
      expect(served[file], `${file} (after a new page build, rebuild the program)`).toBe(
        createHash('sha256')
          .update(readFileSync(join(root, 'dist', file)))
          .digest('hex'),
      );
  });

  it('creates a Novel and writes it whole', async () => {
    await program.click(await program.findByText('label.tpl .tt', 'Novel'));
    await program.type('#wl-name', 'The Glass Orchard');
    await program.click(await program.findByText('button', 'Create project'));
    await waitFor(async () => (await program.text('.ptitle')) === 'The Glass Orchard', 'the new title');
    await program.saved();
    expect(program.stored<ProjectMeta>('project.json').title).toBe('The Glass Orchard');
    for (const title of ['Manuscript', 'Chapter 1', 'Scene 1', 'Characters', 'Protagonist'])
      ids[title] = await program.rowId(title);
    expect(storedChildren(ids['Chapter 1']!)).toEqual(['Scene 1']);
  });

  it('writes in "Scene 1" and stores the typed text in its own file', async () => {
    await program.clickRow('Scene 1');
    await program.write('.prose', 'The orchard was made of glass.');
    await expectStored(`docs/${ids['Scene 1']}.json`, {
      html: '<p>The orchard was made of glass.</p>',
    });
  });

  it('adds a second scene and writes in it within the chapter’s stack', async () => {
    await program.type('.prose', keys.alt + 'n' + keys.alt);
    await program.type('[data-binder-row] input[aria-label="Name"]', 'Scene 2' + keys.enter);
    ids['Scene 2'] = await waitFor(() => program.rowId('Scene 2'), 'the new row');
    await program.clickRow('Chapter 1');
    await waitFor(async () => (await program.text('.stackhead h1')) === 'Chapter 1', 'the stack');
    const second = await program.run<unknown>(
      `return [...document.querySelectorAll('section')].find((s) => s.querySelector('.sectitle').textContent === 'Scene 2').querySelector('.prose')`,
    );
    await program.write(second as never, 'Frost on every branch.');
    await expectStored(`docs/${ids['Scene 2']}.json`, { html: '<p>Frost on every branch.</p>' });
    expect(storedChildren(ids['Chapter 1']!)).toEqual(['Scene 1', 'Scene 2']);
  });

  it('reorders in the Binder with the keyboard and in the Cards view with its buttons', async () => {
    await program.clickRow('Scene 2');
    const row = await program.find(`[data-binder-row="${ids['Scene 2']}"]`);
    await program.type(row, keys.alt + keys.up + keys.alt);
    await waitFor(
      async () => JSON.stringify(storedChildren(ids['Chapter 1']!)) === '["Scene 2","Scene 1"]',
      'the stored order',
    );

    await program.clickRow('Chapter 1');
    await program.click(await program.findByText('[role=tab]', 'Cards'));
    await program.click('button[aria-label="Move Scene 2 later"]');
    await waitFor(
      async () => JSON.stringify(storedChildren(ids['Chapter 1']!)) === '["Scene 1","Scene 2"]',
      'the stored order',
    );
    await program.click(await program.findByText('[role=tab]', 'Write'));
  });

  it('takes a snapshot, then restores it over later writing', async () => {
    await program.clickRow('Scene 1');
    await program.click(await program.findByText('button', 'Take snapshot'));
    await waitFor(
      () => existsSync(join(projectFolder(), `snaps/${ids['Scene 1']}.json`)),
      'the snapshot file',
    );
    const { list } = program.stored<{ list: { at: number; title: string; html: string }[] }>(
      `snaps/${ids['Scene 1']}.json`,
    );
    expect(list).toEqual([
      { at: expect.any(Number), title: '', html: '<p>The orchard was made of glass.</p>' },
    ]);

    await program.write('.prose', toEnd + ' Then it broke.');
    await expectStored(`docs/${ids['Scene 1']}.json`, {
      html: '<p>The orchard was made of glass. Then it broke.</p>',
    });
    await program.click('.snaps .list .row');
    await program.click(await program.findByText('button', 'Restore'));
    await waitFor(
      async () => (await program.text('.prose')) === 'The orchard was made of glass.',
      'the restored text',
    );
    await program.saved();
    await expectStored(`docs/${ids['Scene 1']}.json`, {
      html: '<p>The orchard was made of glass.</p>',
    });
  });

  it('compiles each format through the native save dialog to the chosen path', async () => {
    await program.click('button[aria-label="Compile"]');
    const formats = [
      ['Standard manuscript', 'manuscript.html'],
      ['Reading copy', 'reading.html'],
      ['Markdown', 'book.md'],
      ['Plain text', 'book.txt'],
    ];
    for (const [format, name] of formats) {
      await program.click(await program.findByText('label.fmt .fn', format!));
      await program.click(await program.findByText('button', `Export ${format}`));
      program.answerSaveDialog(join(out, name!));
      await waitFor(
        async () => (await program.text('[role=dialog] .msg'))?.startsWith('Exported'),
        'the export',
      );
      expect(await program.text('[role=dialog] .msg')).toMatch(
        /^Exported The Glass Orchard\.(html|md|txt)\.$/,
      );
    }
    const read = (name: string) => readFileSync(join(out, name), 'utf8');
    expect(read('manuscript.html')).toMatch(
      /^<!doctype html>.*cp-ms.*The orchard was made of glass\..*Frost on every branch\./s,
    );
    expect(read('reading.html')).toMatch(/cp-rd.*The orchard was made of glass\./s);
    expect(read('book.md')).toBe(
      '# The Glass Orchard\n\n## Chapter 1\n\nThe orchard was made of glass.\n\n#\n\nFrost on every branch.\n',
    );
    expect(read('book.txt')).toBe(
      'THE GLASS ORCHARD\n\nCHAPTER 1\n\nThe orchard was made of glass.\n\n#\n\nFrost on every branch.\n',
    );
    await program.click(await program.findByText('button', 'Done'));
  });

  it('exports a backup and opens it again over later changes', async () => {
    await program.clickRow('Protagonist');
    await program.saved();
    await program.click('button[aria-label="More"]');
    await program.click(await program.findByText('[role=menuitem]', 'Export project backup'));
    const path = join(out, 'The Glass Orchard backup.json');
    program.answerSaveDialog(path);
    await waitFor(async () => (await program.text('.toast')) === 'Backup exported', '"Backup exported"');
    const backup = JSON.parse(readFileSync(path, 'utf8')) as Backup;
    expect(backup.tessaline).toBe(1);
    expect(backup.meta).toEqual(program.stored('project.json'));
    expect(backup.contents[ids['Scene 1']!]).toBe('<p>The orchard was made of glass.</p>');

    await program.clickRow('Scene 2');
    await program.write('.prose', toEnd + ' Later words.');
    const replaced = program.stored<ProjectMeta>('project.json');
    // The web engine's own file picker stands aside under WebDriver, which hands the file in instead.
    await program.type('input[type=file]', path);
    const toast = await waitFor(async () => {
      const shown = await program.text('.toast');
      return shown?.startsWith('Project opened from backup') ? shown : null;
    }, 'the import');
    await program.saved();
    // The project it replaced is kept first, as the backup that its export would have written.
    const kept =
      /^Project opened from backup\. Your earlier project is kept as “(.+)” in the backups folder\.$/.exec(
        toast,
      )?.[1];
    expect(kept, toast).toMatch(/^The Glass Orchard \d{4}-\d\d-\d\d \d\d-\d\d-\d\d backup\.json$/);
    const copy = readFileSync(join(program.appData, 'backups', kept!), 'utf8');
    const earlier = JSON.parse(copy) as Backup;
    expect(copy).toBe(JSON.stringify(earlier, null, 1));
    expect(earlier.meta).toEqual(replaced);
    expect(earlier.contents[ids['Scene 2']!]).toBe('<p>Frost on every branch. Later words.</p>');
    await expectStored(`docs/${ids['Scene 2']}.json`, { html: '<p>Frost on every branch.</p>' });
    expect(program.stored<ProjectMeta>('project.json').ui).toEqual({ selected: ids.Protagonist });
  });

  it('comes back whole after quitting, on the same document, with every file in its stored shape', async () => {
    const before = await program.run<string>('return document.querySelector(".shell").innerText.trim()');
    await program.close();
    program = await Program.start(dataHome);
    await waitFor(async () => (await program.text('.ptitle')) === 'The Glass Orchard', 'the project');
    expect(await program.run('return !!document.querySelector("[role=dialog]")')).toBe(false);
    expect(await program.run('return document.querySelector("#doc-title").value')).toBe('Protagonist');
    expect(await program.run<string>('return document.querySelector(".shell").innerText.trim()')).toBe(
      before,
    );
    expect(await program.saveState()).toBe('Saved');

    const meta = program.stored<ProjectMeta>('project.json');
    expect(Object.keys(meta).sort()).toEqual(
      [
        'author',
        'compile',
        'created',
        'draftId',
        'labels',
        'nodes',
        'researchId',
        'session',
        'statuses',
        'targets',
        'title',
        'top',
        'trashId',
        'ui',
        'version',
      ].sort(),
    );
    const texts = Object.values(meta.nodes).filter((node) => node.type === 'text');
    expect(readdirSync(join(projectFolder(), 'docs')).sort()).toEqual(
      texts.map((node) => `${node.id}.json`).sort(),
    );
    for (const name of readdirSync(join(projectFolder(), 'docs'))) {
      const doc = program.stored<Record<string, unknown>>(`docs/${name}`);
      expect(Object.keys(doc), name).toEqual(['html']);
      expect(typeof doc.html).toBe('string');
    }
    await expectStored(`docs/${ids['Scene 1']}.json`, {
      html: '<p>The orchard was made of glass.</p>',
    });
    expect(readdirSync(join(projectFolder(), 'snaps'))).toEqual([`${ids['Scene 1']}.json`]);
    expect(readdirSync(projectFolder()).sort()).toEqual(['docs', 'project.json', 'snaps']);
    expect(storedChildren(ids['Chapter 1']!)).toEqual(['Scene 1', 'Scene 2']);
  });
});
