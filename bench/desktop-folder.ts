// A generated project written into a data folder the way the desktop program stores it.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Contents, ProjectMeta, SnapshotMap } from '../frontend/core/types';
import { appId } from '../tests/desktop/program';

/** A generated project as a returning writer left it: the outline, every text, snapshots, the selection. */
export interface StoredProject {
  meta: ProjectMeta;
  contents: Contents;
  snaps: SnapshotMap;
  selected: string;
}

/** Write the project into the data folder's project folder, with its selection. */
export function writeDesktopFolder(dataHome: string, project: StoredProject): void {
  const folder = join(dataHome, appId, 'projects/main');
  mkdirSync(join(folder, 'docs'), { recursive: true });
  mkdirSync(join(folder, 'snaps'), { recursive: true });
  writeFileSync(
    join(folder, 'project.json'),
    JSON.stringify({ ...project.meta, ui: { selected: project.selected } }),
  );
  for (const [id, html] of Object.entries(project.contents))
    writeFileSync(join(folder, `docs/${id}.json`), JSON.stringify({ html }));
  for (const [id, list] of Object.entries(project.snaps))
    writeFileSync(join(folder, `snaps/${id}.json`), JSON.stringify({ list }));
}
