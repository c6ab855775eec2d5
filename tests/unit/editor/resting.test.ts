import { describe, expect, it } from 'vitest';
import { Editor } from '@tiptap/core';
import { editorExtensions, parseOptions } from '../../../frontend/workspace/editor/config';
import { restingMarkup } from '../../../frontend/workspace/editor/resting';

/** Give the elements an editor builds for the stored text, as a fragment of the test document. */
function built(text: string, placeholder: string): DocumentFragment {
  const editor = new Editor({
    element: () => {},
    injectCSS: false,
    content: text,
    parseOptions,
    extensions: editorExtensions(placeholder),
  });
  const fragment = document.createRange().createContextualFragment(editor.view.dom.innerHTML);
  editor.destroy();
  return fragment;
}

const resting = (text: string, placeholder: string) =>
  document.createRange().createContextualFragment(restingMarkup(text, placeholder));

describe('a resting text', () => {
  // Same elements, same lines: the text keeps its height and place when its editor is built.
  it.each([
    ['an empty document', ''],
    ['empty blocks only', '<p></p><p></p>'],
    ['an empty heading alone', '<h2></h2>'],
    [
      'paragraphs with runs of spaces and references',
      '<p>Salt  &amp; <em>tide</em>.</p><p>&lt;b&gt;&nbsp;x</p>',
    ],
    ['empty blocks between texts', '<p>One.</p><p></p><h1></h1><p>Two.</p>'],
    ['a final line break, inside marks too', '<p>a<br></p><p>b<strong><em>c<br></em></strong></p>'],
    ['a line break inside a line', '<p>a<br>b</p>'],
    ['a scene break first, and later', '<hr><p>After.</p><hr><p>End.</p>'],
    ['a heading last', '<p>Text.</p><h3>Last</h3>'],
    [
      'lists and quotes',
      '<ul><li><p>x</p><ol start="3"><li><p></p></li></ol></li></ul><blockquote><p>q</p></blockquote>',
    ],
    ['text from outside the editor', 'bare <b>bold</b> <span style="color:red">red</span><div>block</div>'],
    ['blank text from outside', '<div> </div>'],
  ])('shows %s as its editor would', (_, text) => {
    const placeholder = 'Say "<what>" & go';
    expect(resting(text, placeholder).isEqualNode(built(text, placeholder))).toBe(true);
  });
});
