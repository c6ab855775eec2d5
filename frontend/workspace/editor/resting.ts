// What an editor's element holds for a stored text before the editor is built: the same elements
// the editor would put there, so that a host at rest shows its text at the same size and place.
import { createDocument, getHTMLFromFragment, getSchema } from '@tiptap/core';
import type { Schema } from '@tiptap/pm/model';
import { isEditorMarkup } from '../../core/editormarkup';
import { editorExtensions, parseOptions } from './config';

let schema: Schema | undefined;

// The editor's line-end break, which lets an empty block or a final line break take a line.
const lineEnd = '<br class="ProseMirror-trailingBreak">';

const escapeAttribute = (text: string) =>
  text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

/** Give the inner markup of an editor's element showing the stored text with the given placeholder. */
export function restingMarkup(text: string, placeholder: string): string {
  if (!isEditorMarkup(text)) {
    // Text from outside goes through the editor's own reading first, as the editor would read it.
    schema ??= getSchema(editorExtensions(''));
    text = getHTMLFromFragment(createDocument(text, schema, parseOptions).content, schema);
  }
  // Nothing but empty blocks: the first block holds the caret, and with it the placeholder.
  if (!/>[^<]|<hr>|<br>/.test(text)) {
    const marked = `<$1 class="is-empty is-editor-empty" data-placeholder="${escapeAttribute(placeholder)}">`;
    text = (text || '<p></p>').replace(/<(p|h[123])>/, marked);
  }
  return (
    text
      // A text that starts with a scene break has that break selected.
      .replace(/^<hr>/, '<hr class="ProseMirror-selectednode" draggable="true">')
      .replace(/<(p|h[123])( [^>]*)?><\/\1>/g, `<$1$2>${lineEnd}</$1>`)
      .replace(/<br>((?:<\/(?:strong|em|u|s)>)*)<\/(p|h[123])>/g, `<br>$1${lineEnd}</$2>`)
  );
}
