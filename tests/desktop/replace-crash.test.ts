// The program killed at random moments while it writes a large backup over the writer's project:
// every start after it opens either the earlier project or the new one, whole, and says "Saved".
import {
  cpSync,
  existsSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  watch,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BinderNode, Contents, ProjectMeta } from '../../frontend/core/types';
import { Program, waitFor } from './program';

const workers = 6;
const runsPerWorker = 5;
// Enough documents that writing them takes a few seconds on this machine.
const addedDocuments = 400;

let base: string;
let backupPath: string;
let earlier: { meta: ProjectMeta; contents: Contents };
let next: { meta: ProjectMeta; contents: Contents };
let importTime = 0;
// The data folder of the timed replacement, left as it ended.
let replacedHome: string;

const appData = (dataHome: string) => join(dataHome, 'com.tallowmere.writer');

/** The project as the folder holds it: the outline and every document file it names. */
function storedProject(dataHome: string) {
  const folder = join(appData(dataHome), 'projects/main');
  const meta = JSON.parse(readFileSync(join(folder, 'project.json'), 'utf8')) as ProjectMeta;
  const contents: Contents = {};
  for (const id of Object.keys(meta.nodes)) {
    const path = join(folder, 'docs', `${id}.json`);
    if (existsSync(path)) contents[id] = (JSON.parse(readFileSync(path, 'utf8')) as { html: string }).html;
  }
  return { meta, contents, folder };
}

/** Open the backup through the shell's file input, as "Open a backup…" does. */
async function openBackup(program: Program): Promise<void> {
  await program.type('input[type=file]', backupPath);
}

beforeAll(async () => {
  if (!process.env.DISPLAY) throw new Error('needs an X display: run under xvfb-run');
  base = mkdtempSync(join(tmpdir(), 'tessaline-replace-base-'));
  const program = await Program.start(base);
  await program.createNovel('Earlier');
  await program.close();
  earlier = storedProject(base);

  // The new project shares the earlier one's nodes but one, with other texts, and adds many more.
  const meta = structuredClone(earlier.meta);
  meta.title = 'Next';
  const dropped = Object.values(meta.nodes).find((node) => node.type === 'text' && node.title !== 'Scene 1')!;
  for (const node of Object.values(meta.nodes))
    node.children = node.children.filter((id) => id !== dropped.id);
  delete meta.nodes[dropped.id];
  const contents: Contents = {};
  for (const [id, node] of Object.entries(meta.nodes))
    if (node.type === 'text') contents[id] = `<p>Next: ${node.title}.</p>`;
  const scene = Object.values(meta.nodes).find((node) => node.type === 'text' && node.title === 'Scene 1')!;
  for (let i = 0; i < addedDocuments; i++) {
    const id = `n${String(i).padStart(9, '0')}`;
    meta.nodes[id] = { ...scene, id, title: `Added ${i}`, children: [] } as BinderNode;
    meta.nodes[meta.draftId].children.push(id);
    contents[id] = `<p>${`Added scene ${i}, a line of its own. `.repeat(40)}</p>`;
  }
  next = { meta, contents };
  backupPath = join(base, 'Next backup.json');
  writeFileSync(backupPath, JSON.stringify({ tessaline: 1, meta, contents, snaps: {} }, null, 1));

  // How long the whole replacement takes here, so that the kills fall all along it.
  const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-replace-'));
  replacedHome = dataHome;
  cpSync(base, dataHome, { recursive: true });
  const timed = await Program.start(dataHome);
  const started = Date.now();
  await openBackup(timed);
  await waitFor(async () => (await timed.text('.ptitle')) === 'Next', 'the new project');
  await timed.saved();
  importTime = Date.now() - started;
  await timed.close();
  console.log(`replacing with ${addedDocuments} more documents takes ${importTime} ms`);
}, 300_000);

afterAll(() => {
  for (const folder of [base, replacedHome]) if (folder) rmSync(folder, { recursive: true, force: true });
});

it('opens the kept copy of the earlier project again with "Open a backup"', async () => {
  const backups = join(appData(replacedHome), 'backups');
  const [kept] = readdirSync(backups);
  expect(kept).toMatch(/^Earlier \d{4}-\d\d-\d\d \d\d-\d\d-\d\d backup\.json$/);
  const program = await Program.start(replacedHome);
  try {
    await waitFor(async () => (await program.text('.ptitle')) === 'Next', 'the new project');
    await program.type('input[type=file]', join(backups, kept!));
    await waitFor(async () => (await program.text('.ptitle')) === 'Earlier', 'the earlier project');
    await program.saved();
    const stored = storedProject(replacedHome);
    expect(Object.keys(stored.meta.nodes).sort()).toEqual(Object.keys(earlier.meta.nodes).sort());
    expect(stored.contents).toEqual(earlier.contents);
    // The project it replaced in its turn is kept as well.
    expect(readdirSync(backups).filter((name) => name.startsWith('Next '))).toHaveLength(1);
  } finally {
    await program.close();
  }
});

/** Wait for a file to be created, as the kernel reports it: it lives only for the moment the files are moved
 * into place, too short for looking at the folder to be sure to see it. */
async function waitForFile(program: Program, path: string): Promise<void> {
  const watcher = watch(dirname(path));
  let timer: NodeJS.Timeout | undefined;
  try {
    const created = new Promise<boolean>((resolve) => {
      watcher.on('change', (_, name) => {
        if (name === basename(path)) resolve(true);
      });
      timer = setTimeout(() => resolve(false), 60_000);
    });
    if (existsSync(path) || (await created)) return;
    throw new Error(
      `no ${path}: the header says ${await program.saveState()}, ${await program.text('.toast')}`,
    );
  } finally {
    clearTimeout(timer);
    watcher.close();
  }
}

function random(seed: number): () => number {
  let state = seed * 2654435761;
  return () => {
    state = (state * 1103515245 + 12345) % 2 ** 31;
    return state / 2 ** 31;
  };
}

describe.concurrent('a program killed while it writes a backup over the project', () => {
  it.each(Array.from({ length: workers }, (_, worker) => worker))(
    'worker %i: every start after a kill is the earlier project or the new one, whole',
    async (worker) => {
      const plan = random(worker + 11);
      const seen = { Earlier: 0, Next: 0 };
      let finished = 0;
      for (let run = 0; run < runsPerWorker; run++) {
        const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-replace-'));
        try {
          cpSync(base, dataHome, { recursive: true });
          const program = await Program.start(dataHome);
          const incoming = join(appData(dataHome), 'projects/main/incoming.json');
          try {
            await openBackup(program);
            // Half the kills fall anywhere in the write as it runs alone (beside the other workers it runs longer),
            // half once the new project is the stored one but its files are still being moved into place.
            if (run % 2 === 0) await sleep(plan() * importTime);
            else {
              await waitForFile(program, incoming);
              await sleep(plan() * 40);
            }
            process.kill(program.pid(), 'SIGKILL');
          } finally {
            await program.close().catch(() => undefined);
          }
          if (existsSync(incoming)) finished += 1;

          const again = await Program.start(dataHome);
          try {
            const title = await waitFor(async () => {
              const shown = await again.text('.ptitle');
              return shown === 'Earlier' || shown === 'Next' ? shown : null;
            }, 'a project');
            await again.saved();
            const expected = title === 'Earlier' ? earlier : next;
            const stored = storedProject(dataHome);
            expect(stored.meta.title).toBe(title);
            expect(Object.keys(stored.meta.nodes).sort()).toEqual(Object.keys(expected.meta.nodes).sort());
            for (const [id, node] of Object.entries(stored.meta.nodes))
              if (node.type === 'text')
                expect(stored.contents[id], `run ${run}: ${title} ${node.title}`).toBe(
                  expected.contents[id] ?? '',
                );
            expect(existsSync(join(stored.folder, 'incoming.json'))).toBe(false);
            // What only the earlier outline named goes with it.
            const files = readdirSync(join(stored.folder, 'docs')).filter((name) => name.endsWith('.json'));
            if (title === 'Next') expect(files.length).toBe(Object.keys(next.contents).length);
            // A copy of the earlier project that a kill cut short is never left under a backup's name.
            const backups = join(appData(dataHome), 'backups');
            for (const name of existsSync(backups) ? readdirSync(backups) : [])
              if (name.endsWith('.json'))
                expect(JSON.parse(readFileSync(join(backups, name), 'utf8')).meta.title).toBe('Earlier');
            seen[title] += 1;
          } finally {
            await again.close();
          }
        } finally {
          rmSync(dataHome, { recursive: true, force: true });
        }
      }
      console.log(
        `worker ${worker}: ${seen.Earlier} starts as the earlier project, ${seen.Next} as the new one, ` +
          `${finished} of them moving the new one's files into place first`,
      );
    },
    600_000,
  );
});
