// Document text as the editor really writes it, for fixtures.
import { Editor } from '@tiptap/core';
import { editorExtensions, parseOptions } from '../../frontend/workspace/editor/config';

/** Load the markup into an editor configured as the workspace configures it, and give its text back. */
export function editorHtml(content: string): string {
  const editor = new Editor({ content, extensions: editorExtensions(''), parseOptions });
  const html = editor.getHTML();
  editor.destroy();
  return html;
}
