// Which editor the formatting toolbar acts on, with a counter that follows every edit and caret move.
import type { Editor } from '@tiptap/core';

/** The page's active-editor record: `tick` changes on every edit, caret move and registration. */
export const editorRegistry = $state({ tick: 0, activeId: null as string | null });

// Kept outside the reactive record: a proxied editor would be slow and compare unequal to itself.
let activeEditor: Editor | null = null;

/** Make the editor the one the toolbar acts on, for the document with the given id. */
export function setActiveEditor(editor: Editor, id: string): void {
  activeEditor = editor;
  editorRegistry.activeId = id;
  editorRegistry.tick++;
}

/** Forget the editor when it is the active one; any other editor leaves the registry as it is. */
export function releaseActiveEditor(editor: Editor): void {
  if (activeEditor !== editor) return;
  activeEditor = null;
  editorRegistry.activeId = null;
  editorRegistry.tick++;
}

/** Give the active editor, or null; reactive readers re-run on every tick. */
export function getActiveEditor(): Editor | null {
  void editorRegistry.tick;
  return activeEditor;
}

/** Note a change of an editor's document or selection, so the toolbar re-reads its state. */
export function bumpTick(): void {
  editorRegistry.tick++;
}

/** Hand every mounted editor's pending change to the store now. */
export { flushEdits as flushEditors } from '../../core/store.svelte';
