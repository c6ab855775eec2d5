// The file name the Compile dialog suggests for the compiled book.

/** Name the compiled file after the project title, without the characters file systems refuse. */
export function exportName(title: string, ext: string): string {
  const name = (title || 'Manuscript').replace(/[\\/:*?"<>|]/g, '').trim();
  return `${name || 'Manuscript'}.${ext}`;
}
