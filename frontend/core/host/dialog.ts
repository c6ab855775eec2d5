// The page-side interface of the host's native save dialog.
import { invoke } from './core';
import type { HostDialogService } from './services';

export const dialogService: HostDialogService = {
  save(options) {
    return invoke<string | null>('dialog|save', options);
  },
};
