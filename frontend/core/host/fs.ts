// The page-side interface of the host's file service. File contents cross the bridge as
// base64 so that the bytes arrive exactly as they are on disk.
import { invoke } from './core';
import type { HostFileService } from './services';

declare global {
  // The engine's own base64 conversions (WebKitGTK 2.48 and later): many times faster than by hand.
  interface Uint8ArrayConstructor {
    fromBase64?(text: string): Uint8Array;
  }
  interface Uint8Array {
    toBase64?(): string;
  }
}

function toBase64(bytes: Uint8Array): string {
  if (bytes.toBase64) return bytes.toBase64();
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

function fromBase64(text: string): Uint8Array {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export const fileService: HostFileService = {
  async mkdir(path, options) {
    await invoke('fs|mkdir', { path, ...options });
  },
  exists(path, options) {
    return invoke<boolean>('fs|exists', { path, ...options });
  },
  async readTextFile(path, options) {
    const data = await invoke<string>('fs|read_text_file', { path, ...options });
    return new TextDecoder('utf-8').decode(fromBase64(data));
  },
  async writeTextFile(path, text, options) {
    await invoke('fs|write_text_file', { path, data: toBase64(new TextEncoder().encode(text)), ...options });
  },
  async writeTextFiles(files, options) {
    const encoder = new TextEncoder();
    const data = files.map(({ path, text }) => ({ path, data: toBase64(encoder.encode(text)) }));
    await invoke('fs|write_text_files', { files: data, ...options });
  },
  async rename(oldPath, newPath, options) {
    await invoke('fs|rename', { oldPath, newPath, ...options });
  },
  async renameFiles(renames, options) {
    await invoke('fs|rename_files', { renames, ...options });
  },
  async remove(path, options) {
    await invoke('fs|remove', { path, ...options });
  },
};
