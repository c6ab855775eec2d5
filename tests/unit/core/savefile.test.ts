import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { HostDialogService, HostFileService } from '../../../frontend/core/host/services';

const desktop = vi.hoisted(() => ({
  shell: false,
  calls: [] as string[],
  chosen: null as string | null,
  written: new Map<string, string>(),
  writeError: null as Error | null,
}));

vi.mock('../../../frontend/core/storage/choose', () => ({ isDesktopShell: () => desktop.shell }));

vi.mock('../../../frontend/core/host/desktop', () => ({
  async loadDialogService(): Promise<HostDialogService> {
    desktop.calls.push('load dialog');
    return {
      async save(options) {
        desktop.calls.push(`save ${JSON.stringify(options)}`);
        return desktop.chosen;
      },
    };
  },
  async loadFileService(): Promise<Partial<HostFileService>> {
    desktop.calls.push('load files');
    return {
      async writeTextFile(path, text, options) {
        desktop.calls.push(`write ${path} ${JSON.stringify(options)}`);
        if (desktop.writeError) throw desktop.writeError;
        desktop.written.set(path, text);
      },
    };
  },
}));

const { saveFileAs } = await import('../../../frontend/core/savefile');

function withHost(host: unknown): void {
  (window as unknown as { claude?: unknown }).claude = host;
}

function downloadsHost(save: (file: { filename: string; data: string }) => Promise<unknown>) {
  return { use: async (name: string) => (name === 'downloads' ? { save } : false) };
}

afterEach(() => {
  desktop.shell = false;
  desktop.calls = [];
  desktop.chosen = null;
  desktop.written.clear();
  desktop.writeError = null;
  delete (window as unknown as { claude?: unknown }).claude;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('saving on the desktop', () => {
  beforeEach(() => {
    desktop.shell = true;
  });

  it.each([
    ['Manuscript.md', 'MD', 'md'],
    ['Notes', 'TXT', 'txt'],
    ['Dr. Ivo.html', 'HTML', 'html'],
  ])('offers %s in the save dialog with the filter %s', async (name, filter, ext) => {
    desktop.chosen = '/home/ana/Book.out';
    await saveFileAs(name, 'text');
    expect(desktop.calls[2]).toBe(
      `save ${JSON.stringify({ defaultPath: name, filters: [{ name: filter, extensions: [ext] }] })}`,
    );
  });

  it('loads the dialog, then the file service, and writes the chosen absolute path', async () => {
    desktop.chosen = '/home/ana/The “Salt” Road.html';
    expect(await saveFileAs('Book.html', '<p>é</p>', 'text/html')).toBe('saved');
    expect(desktop.calls[0]).toBe('load dialog');
    expect(desktop.calls[1]).toBe('load files');
    expect(desktop.calls[3]).toBe('write /home/ana/The “Salt” Road.html {}');
    expect(desktop.written.get('/home/ana/The “Salt” Road.html')).toBe('<p>é</p>');
  });

  it('declines and writes nothing when the dialog is cancelled', async () => {
    expect(await saveFileAs('Book.html', 'text')).toBe('declined');
    expect(desktop.written.size).toBe(0);
    expect(desktop.calls.some((call) => call.startsWith('write'))).toBe(false);
  });

  it('fails with the host error when the write fails', async () => {
    desktop.chosen = '/root/Book.txt';
    desktop.writeError = new Error('forbidden path: /root/Book.txt');
    await expect(saveFileAs('Book.txt', 'text')).rejects.toThrow('forbidden path: /root/Book.txt');
  });
});

describe('saving inside an embedding host', () => {
  it('hands the name and text to the downloads prompt', async () => {
    const save = vi.fn(async () => undefined);
    withHost(downloadsHost(save));
    expect(await saveFileAs('Book.md', '# Book', 'text/markdown')).toBe('saved');
    expect(save).toHaveBeenCalledWith({ filename: 'Book.md', data: '# Book' });
  });

  it.each([
    ['declined', null],
    ['rate_limited', 'A save prompt is already open. Finish it, then try again.'],
    ['forbidden', 'Saving files is not available here.'],
    [undefined, 'Saving files is not available here.'],
  ])('answers a prompt failing with code %s', async (code, message) => {
    withHost(downloadsHost(async () => Promise.reject(Object.assign(new Error('x'), { code }))));
    const result = saveFileAs('Book.md', 'text');
    if (message) await expect(result).rejects.toThrow(message);
    else expect(await result).toBe('declined');
  });

  it('refuses in a framed page whose host offers no downloads', async () => {
    withHost({ use: async () => false });
    vi.spyOn(window, 'self', 'get').mockReturnValue({} as Window & typeof globalThis);
    await expect(saveFileAs('Book.md', 'text')).rejects.toThrow(
      'Saving files is not available in this view.',
    );
  });
});

describe('saving as a browser download', () => {
  function captureDownloads() {
    const blobs = new Map<string, Blob>();
    const revoked: string[] = [];
    let count = 0;
    URL.createObjectURL = (blob: Blob) => {
      const url = `blob:test/${++count}`;
      blobs.set(url, blob);
      return url;
    };
    URL.revokeObjectURL = (url: string) => void revoked.push(url);
    const clicks: { href: string; download: string; attached: boolean }[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push({ href: this.href, download: this.download, attached: this.isConnected });
    });
    return { blobs, revoked, clicks };
  }

  it('clicks a link to the text and revokes its URL 2000 ms later', async () => {
    vi.useFakeTimers();
    const { blobs, revoked, clicks } = captureDownloads();
    expect(await saveFileAs('Book backup.json', '{"a":1}', 'application/json')).toBe('saved');
    expect(clicks).toEqual([{ href: 'blob:test/1', download: 'Book backup.json', attached: true }]);
    expect(document.querySelector('a')).toBeNull();
    const blob = blobs.get('blob:test/1')!;
    expect(blob.type).toBe('application/json');
    expect(await blob.text()).toBe('{"a":1}');
    vi.advanceTimersByTime(1999);
    expect(revoked).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(revoked).toEqual(['blob:test/1']);
  });

  it('downloads as plain text by default, also in a frame without an embedding host', async () => {
    const { blobs } = captureDownloads();
    vi.spyOn(window, 'self', 'get').mockReturnValue({} as Window & typeof globalThis);
    expect(await saveFileAs('Notes.txt', 'hi')).toBe('saved');
    expect(blobs.get('blob:test/1')!.type).toBe('text/plain');
  });

  it.each([
    ['rejects', async () => Promise.reject(new Error('no'))],
    [
      'throws',
      () => {
        throw new Error('no');
      },
    ],
  ])('falls back to a download when asking the host for downloads %s', async (_how, use) => {
    const { clicks } = captureDownloads();
    withHost({ use });
    expect(await saveFileAs('Notes.txt', 'hi')).toBe('saved');
    expect(clicks).toHaveLength(1);
  });
});
