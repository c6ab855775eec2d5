// The command list that the palette offers, and the window's global shortcuts.
import { tick } from 'svelte';
import { flushEdits, saveNow, store } from '../../core/store.svelte';
import { createNode, emptyTrash, selectNode } from '../../core/nodeops';
import { takeSnapshot } from '../../core/settings';
import type { ViewMode } from '../../core/types';
import type { IconName } from '../icons';
import { exportBackup, openBackupPicker, showView } from '../shell/shell.svelte';

/** One entry of the command list. */
export interface Command {
  title: string;
  icon: IconName;
  /** The shortcut as display text; shown as a hint, never interpreted. */
  keys?: string;
  /** While this returns true the palette leaves the command out. */
  hidden?: () => boolean;
  run: () => unknown;
}

function selectedIsText(): boolean {
  return store.selected !== null && store.meta?.nodes[store.selected]?.type === 'text';
}

/** Build the shell's command list, in the palette's order. */
export function commandList(): Command[] {
  return [
    {
      title: 'New document',
      icon: 'plus',
      keys: 'Alt N',
      run: () => {
        createNode('text');
        store.view = 'write';
      },
    },
    { title: 'New folder', icon: 'folder-plus', run: () => createNode('folder') },
    { title: 'Write view', icon: 'write', keys: 'Alt 1', run: () => showView('write') },
    { title: 'Cards view (corkboard)', icon: 'cards', keys: 'Alt 2', run: () => showView('cards') },
    { title: 'Outline view', icon: 'outline', keys: 'Alt 3', run: () => showView('outline') },
    { title: 'Focus mode', icon: 'focus', keys: 'Alt F', run: () => (store.compose = true) },
    { title: 'Compile…', icon: 'compile', run: () => (store.compileOpen = true) },
    {
      title: 'Take snapshot of this document',
      icon: 'camera',
      hidden: () => !selectedIsText(),
      run: () => store.selected && takeSnapshot(store.selected),
    },
    {
      title: 'Search project text',
      icon: 'search',
      run: async () => {
        store.binderOpen = true;
        await tick();
        document.getElementById('binder-search')?.focus();
      },
    },
    { title: 'Show or hide Binder', icon: 'binder', run: () => (store.binderOpen = !store.binderOpen) },
    {
      title: 'Show or hide Inspector',
      icon: 'inspector',
      run: () => (store.inspectorOpen = !store.inspectorOpen),
    },
    { title: 'Go to Manuscript', icon: 'draft', run: () => store.meta && selectNode(store.meta.draftId) },
    { title: 'Save now', icon: 'check', keys: 'Ctrl S', run: saveNow },
    { title: 'Export project backup', icon: 'download', run: exportBackup },
    { title: 'Open project backup…', icon: 'upload', run: openBackupPicker },
    { title: 'Empty Trash', icon: 'trash', run: emptyTrash },
    { title: 'Start a new project…', icon: 'book', run: () => (store.welcomeOpen = true) },
  ];
}

const altViews: Record<string, ViewMode> = { Digit1: 'write', Digit2: 'cards', Digit3: 'outline' };

/** Answer the program's global shortcuts; only a matched key loses its default action. */
export function globalKeydown(event: KeyboardEvent): void {
  if (!store.ready) return;
  const action = shortcutOf(event);
  if (!action) return;
  event.preventDefault();
  // The key may take down the editor it was pressed in: its last typing goes to the store first.
  flushEdits();
  action();
}

function shortcutOf(event: KeyboardEvent): (() => void) | null {
  const mod = event.ctrlKey || event.metaKey;
  const char = event.key.toLowerCase();
  if (mod && char === 'k') return () => (store.paletteOpen = !store.paletteOpen);
  if (mod && char === 's') return () => void saveNow();
  if (event.key === 'Escape' && store.compose) return () => (store.compose = false);
  if (!event.altKey || mod) return null;
  const view = altViews[event.code];
  if (view) return () => showView(view);
  if (event.code === 'KeyN') return () => createNode('text');
  if (event.code === 'KeyF') return () => (store.compose = !store.compose);
  return null;
}
