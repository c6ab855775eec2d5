// What the formatting toolbar reads from and does to the active editor.
import type { ChainedCommands, Editor } from '@tiptap/core';
import { redoDepth, undoDepth } from '@tiptap/pm/history';
import { getActiveEditor } from './registry.svelte';

export type ParagraphStyle = 'p' | 'h1' | 'h2' | 'h3' | 'quote';

/** The paragraph style selector's choices, in menu order. */
export const paragraphStyles: { value: ParagraphStyle; label: string }[] = [
  { value: 'p', label: 'Body' },
  { value: 'h1', label: 'Heading' },
  { value: 'h2', label: 'Subheading' },
  { value: 'h3', label: 'Minor heading' },
  { value: 'quote', label: 'Block quote' },
];

/** Name the paragraph style at the editor's selection; a heading wins over an enclosing quote. */
export function paragraphStyle(editor: Editor | null): ParagraphStyle {
  if (!editor) return 'p';
  for (const level of [1, 2, 3] as const) {
    if (editor.isActive('heading', { level })) return `h${level}`;
  }
  return editor.isActive('blockquote') ? 'quote' : 'p';
}

/** Count the changes the editor can undo and redo; none without an editor. */
export function historyDepths(editor: Editor | null): { undo: number; redo: number } {
  if (!editor) return { undo: 0, redo: 0 };
  return { undo: undoDepth(editor.state) as number, redo: redoDepth(editor.state) as number };
}

/** Run commands on the active editor as one change, focusing it first; nothing without one. */
export function runEditorCommand(commands: (chain: ChainedCommands) => ChainedCommands): void {
  const editor = getActiveEditor();
  if (!editor) return;
  commands(editor.chain().focus()).run();
}

/** Make the selected block the given paragraph style, leaving or entering a block quote as needed. */
export function setParagraphStyle(style: ParagraphStyle): void {
  runEditorCommand((chain) => {
    switch (style) {
      case 'p':
        return chain.lift('blockquote').setParagraph();
      case 'quote':
        return chain.setParagraph().setBlockquote();
      default:
        return chain.lift('blockquote').setHeading({ level: Number(style[1]) as 1 | 2 | 3 });
    }
  });
}
