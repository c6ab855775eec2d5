// The large project written into a data folder the way the desktop program stores it.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { appId } from '../tests/desktop/program';
import type { largeProject } from './large-project';

/** Write the project into the data folder's project folder, its Long document selected. */
export function writeDesktopFolder(dataHome: string, project: ReturnType<typeof largeProject>): void {
  const folder = join(dataHome, appId, 'projects/main');
  mkdirSync(join(folder, 'docs'), { recursive: true });
  mkdirSync(join(folder, 'snaps'), { recursive: true });
  writeFileSync(
    join(folder, 'project.json'),
    JSON.stringify({ ...project.meta, ui: { selected: project.ids.Long } }),
  );
  for (const [id, html] of Object.entries(project.contents))
    writeFileSync(join(folder, `docs/${id}.json`), JSON.stringify({ html }));
  for (const [id, list] of Object.entries(project.snaps))
    writeFileSync(join(folder, `snaps/${id}.json`), JSON.stringify({ list }));
}
