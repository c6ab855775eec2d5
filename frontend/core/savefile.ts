// Keeps a text as a file of the user's choosing, in whatever place the page runs.
import { loadDialogService, loadFileService } from './host/desktop';
import { isDesktopShell } from './storage/choose';
import type { SaveFileResult } from './types';

interface DownloadsCapability {
  save(file: { filename: string; data: string }): Promise<unknown>;
}

interface EmbeddingHost {
  use(name: 'downloads'): Promise<DownloadsCapability | false | null | undefined>;
}

/** Revoking sooner can cancel a download the browser has not started reading yet. */
const revokeDelay = 2000;

/** Save text under a suggested file name: the native dialog, the embedding host's prompt, or a download. */
export async function saveFileAs(name: string, text: string, mime = 'text/plain'): Promise<SaveFileResult> {
  if (isDesktopShell()) return saveOnDesktop(name, text);
  const host = embeddingHost();
  if (host) {
    const downloads = await askDownloads(host);
    if (downloads) return saveThroughHost(downloads, name, text);
    if (window.self !== window.top) throw new Error('Saving files is not available in this view.');
  }
  offerDownload(name, text, mime);
  return 'saved';
}

async function saveOnDesktop(name: string, text: string): Promise<SaveFileResult> {
  const dot = name.lastIndexOf('.');
  const ext = dot >= 0 ? name.slice(dot + 1) : 'txt';
  const dialog = await loadDialogService();
  const files = await loadFileService();
  const path = await dialog.save({
    defaultPath: name,
    filters: [{ name: ext.toUpperCase(), extensions: [ext] }],
  });
  if (!path) return 'declined';
  // The dialog hands back an absolute path, which the host has just allowed.
  await files.writeTextFile(path, text, {});
  return 'saved';
}

function embeddingHost(): EmbeddingHost | null {
  const host = (window as unknown as { claude?: Partial<EmbeddingHost> }).claude;
  return host && typeof host.use === 'function' ? (host as EmbeddingHost) : null;
}

// A request that fails, at once or later, counts as no capability.
async function askDownloads(host: EmbeddingHost): Promise<DownloadsCapability | null> {
  try {
    return (await host.use('downloads')) || null;
  } catch {
    return null;
  }
}

async function saveThroughHost(
  downloads: DownloadsCapability,
  name: string,
  text: string,
): Promise<SaveFileResult> {
  try {
    await downloads.save({ filename: name, data: text });
    return 'saved';
  } catch (error) {
    const code = (error as { code?: unknown } | null)?.code;
    if (code === 'declined') return 'declined';
    if (code === 'rate_limited')
      throw new Error('A save prompt is already open. Finish it, then try again.', { cause: error });
    throw new Error('Saving files is not available here.', { cause: error });
  }
}

function offerDownload(name: string, text: string, mime: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: mime }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), revokeDelay);
}
