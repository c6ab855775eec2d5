// The backup file of a project, and the copy of the writer's project kept before it is replaced.
import { fileSafeTitle } from './filename';
import { saveFileAs } from './savefile';
import type { StorageBackend } from './storage/backend';
import type { BackendKind, Contents, ProjectMeta, SnapshotMap } from './types';

/** Give the backup text of a project: four members, indented by one space, no final newline. */
export function backupText(meta: ProjectMeta, contents: Contents, snaps: SnapshotMap): string {
  return JSON.stringify({ tessaline: 1, meta, contents, snaps }, null, 1);
}

/** Name the backup file after the project title, without the characters file systems refuse. */
export function backupFileName(title: string): string {
  // Unlike the compiled book's name, not trimmed and with no second fallback.
  return fileSafeTitle(title || 'Project') + ' backup.json';
}

const pad = (n: number) => String(n).padStart(2, '0');

/** Name a kept copy after the project and the local time: "Tide 2026-12-19 11-38-05 backup.json". */
export function keptCopyName(title: string, at: Date): string {
  const day = `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}`;
  const time = `${pad(at.getHours())}-${pad(at.getMinutes())}-${pad(at.getSeconds())}`;
  return backupFileName(title).replace(/ backup\.json$/, ` ${day} ${time} backup.json`);
}

const keptIn: Record<BackendKind, (name: string) => string> = {
  disk: (name) => `Your earlier project is kept as “${name}” in the backups folder.`,
  local: (name) => `Your earlier project is kept in this browser as “${name}”.`,
  cloud: (name) => `Your earlier project is kept in your account as “${name}”.`,
};

function refusal(reason: string): Error {
  return new Error(`Your project could not be kept as a backup, so nothing was replaced. ${reason}`.trim());
}

/**
 * Keep a backup text of the writer's project beside it, or hand it over as the backup file where
 * it does not fit; say where it is. Fails, with the reason for the writer, when it cannot be kept.
 */
export async function keepBeforeReplacing(
  backend: StorageBackend,
  title: string,
  text: string,
): Promise<string> {
  let kept: string | null;
  try {
    kept = await backend.keepCopy(keptCopyName(title, new Date()), text);
  } catch (error) {
    throw refusal(error instanceof Error ? error.message : '');
  }
  if (kept !== null) return keptIn[backend.kind](kept);
  const name = backupFileName(title);
  let result;
  try {
    result = await saveFileAs(name, text, 'application/json');
  } catch (error) {
    throw refusal(error instanceof Error ? error.message : '');
  }
  if (result !== 'saved') throw refusal('The backup file was not saved.');
  return `Your earlier project was saved as “${name}”.`;
}
