// The hostile backups whose opening the benchmarks time: one 10 MB document, and a 1 MB title.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { buildProject, text } from '../tests/unit/fixtures';

/** A backup file of one text with this title and document text, written into the folder. */
function backupFile(folder: string, name: string, title: string, html: string): string {
  const { meta, contents } = buildProject({ manuscript: [text(title, { html })] });
  const path = join(folder, name);
  writeFileSync(path, JSON.stringify({ tessaline: 1, meta, contents, snaps: {} }));
  return path;
}

const paragraph = '<p>' + 'The tide turned under the pier and the boats swung round. '.repeat(8) + '</p>';

const paragraphs = Math.ceil(10e6 / paragraph.length);

/** Write both backups into the folder; give each one's name, path and number of blocks. */
export function hostileBackups(folder: string): [string, string, number][] {
  return [
    [
      'a backup of one 10 MB document',
      backupFile(folder, 'big-document.json', 'Vast', paragraph.repeat(paragraphs)),
      paragraphs,
    ],
    [
      'a backup whose item has a 1 MB title',
      backupFile(folder, 'big-title.json', 'Long title '.repeat(100_000), '<p>Short.</p>'),
      1,
    ],
  ];
}

/** A script that gives whether the page's editor holds this many blocks (`arguments[0]`). */
export const wholeDocument = 'return document.querySelector(".prose")?.childElementCount === arguments[0]';

/**
 * A script that starts a timer chain in the page noting the longest gap between its turns in
 * `window.benchGaps.longest`: the longest time the page did not answer, in any engine.
 */
export const watchGaps = `
  const gaps = (window.benchGaps = { longest: 0, last: performance.now() });
  const beat = () => {
    const now = performance.now();
    gaps.longest = Math.max(gaps.longest, now - gaps.last);
    gaps.last = now;
    setTimeout(beat, 0);
  };
  beat();`;
