// Loads the host's service modules on first use; in a browser they are never requested.
import type { HostDialogService, HostFileService } from './services';

/** Load the host's file service module (once per page). */
export async function loadFileService(): Promise<HostFileService> {
  return (await import('./fs')).fileService;
}

/** Load the host's save dialog module (once per page). */
export async function loadDialogService(): Promise<HostDialogService> {
  return (await import('./dialog')).dialogService;
}
