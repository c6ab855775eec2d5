// The page's view of the desktop host: its file service and its save dialog.
// The host's modules are loaded only on the desktop, the first time they are needed.

/** Where a relative path is anchored: the user's application-data folder. */
export const appData = 'appdata';
export type BaseDirectory = typeof appData;

export interface FileOptions {
  baseDir?: BaseDirectory;
}

/** The host's file operations; every failure rejects with an Error carrying the host's message. */
export interface HostFileService {
  mkdir(path: string, options: FileOptions & { recursive: true }): Promise<void>;
  exists(path: string, options: FileOptions): Promise<boolean>;
  /** The file's bytes decoded as UTF-8 (a leading byte-order mark dropped, bad bytes replaced). */
  readTextFile(path: string, options: FileOptions): Promise<string>;
  /** Create the file or replace its whole content with the UTF-8 bytes of text. */
  writeTextFile(path: string, text: string, options: FileOptions): Promise<void>;
  /** Create or replace every file with the UTF-8 bytes of its text, all flushed to the disk together. */
  writeTextFiles(files: { path: string; text: string }[], options: FileOptions): Promise<void>;
  rename(
    oldPath: string,
    newPath: string,
    options: { oldPathBaseDir?: BaseDirectory; newPathBaseDir?: BaseDirectory },
  ): Promise<void>;
  /** Rename each file in turn, replacing any file of its new name; all flushed to the disk together. */
  renameFiles(renames: { oldPath: string; newPath: string }[], options: FileOptions): Promise<void>;
  remove(path: string, options: FileOptions): Promise<void>;
}

export interface SaveDialogFilter {
  name: string;
  extensions: string[];
}

/** The host's native save dialog. */
export interface HostDialogService {
  /** Ask the user for a path; the absolute path chosen, or null when cancelled. */
  save(options: { defaultPath: string; filters: SaveDialogFilter[] }): Promise<string | null>;
}
