// The file name the Compile dialog suggests for the compiled book.
import { fileSafeTitle } from '../../core/filename';

/** Name the compiled file after the project title, without the characters file systems refuse. */
export function exportName(title: string, ext: string): string {
  const name = fileSafeTitle(title || 'Manuscript').trim();
  return `${name || 'Manuscript'}.${ext}`;
}
