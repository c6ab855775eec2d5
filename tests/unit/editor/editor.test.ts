import { afterEach, describe, expect, it, vi } from 'vitest';
import { Editor } from '@tiptap/core';
import { NodeSelection, TextSelection } from '@tiptap/pm/state';
import type { EditorView } from '@tiptap/pm/view';
import FormattingToolbar from '../../../frontend/workspace/editor/FormattingToolbar.svelte';
import {
  documentText,
  editorExtensions,
  revealCaret,
  typewriterScroll,
} from '../../../frontend/workspace/editor/config';
import { countWords } from '../../../frontend/core/model';
import { glideTarget } from '../../../frontend/workspace/editor/glide';
import {
  bumpTick,
  editorRegistry,
  getActiveEditor,
  releaseActiveEditor,
  setActiveEditor,
} from '../../../frontend/workspace/editor/registry.svelte';
import { paragraphStyle, setParagraphStyle } from '../../../frontend/workspace/editor/toolbar';
import { click, enter, show } from '../workspace/mounting';

let editors: Editor[] = [];

/** Make a document editor holding the html, with the caret inside the text "here" when it has one. */
function editorWith(html: string): Editor {
  const editor = new Editor({
    element: document.createElement('div'),
    content: html,
    extensions: editorExtensions(''),
  });
  editors.push(editor);
  let caret = -1;
  editor.state.doc.descendants((node, pos) => {
    if (caret < 0 && node.isText && node.text?.includes('here')) caret = pos + 1;
  });
  if (caret > 0) editor.commands.setTextSelection(caret);
  return editor;
}

afterEach(() => {
  for (const editor of editors) {
    releaseActiveEditor(editor);
    editor.destroy();
  }
  editors = [];
});

describe('stored text', () => {
  it.each([
    '<p></p>',
    '<h2></h2>',
    '<blockquote><p></p></blockquote>',
    '<ul><li><p></p></li></ul>',
    '<p></p><p></p>',
  ])('stores %s as the empty string', (html) =>
    expect(documentText(editorWith(html))).toEqual({ html: '', words: 0 }),
  );

  it('gives the same text as the whole document serialized, after changes here and there', () => {
    const editor = editorWith(
      '<h1>Title</h1><p>One <strong>bold <em>here</em></strong> and <u>under</u>.</p><blockquote><p>Said <s>so</s></p></blockquote>' +
        '<ul><li><p>a</p><ol start="3"><li><p>b<br>c</p></li></ol></li></ul><hr><p>&lt;tag&gt; &amp; "quotes"</p>',
    );
    expect(documentText(editor).html).toBe(editor.getHTML());
    editor.commands.insertContent(' more');
    editor.commands.setTextSelection(3);
    editor.commands.splitBlock();
    expect(documentText(editor).html).toBe(editor.getHTML());
    editor.commands.setTextSelection(editor.state.doc.content.size - 2);
    editor.commands.toggleBold();
    editor.commands.insertContent('end');
    editor.commands.undo();
    expect(documentText(editor).html).toBe(editor.getHTML());
  });

  it.each(['<hr>', '<p><br></p>'])('keeps a document holding only %s as HTML', (html) => {
    expect(documentText(editorWith(html)).html).not.toBe('');
  });

  // Counted block by block, the words must still be those of the whole text, also once blocks are
  // split inside a word, joined again, or restored by undo.
  it.each([
    '<p>One two</p><p>three</p>',
    '<h1>Title</h1><blockquote><p>said <em>so</em>, well-known</p></blockquote><hr><p>after</p>',
    '<ul><li><p>a b</p><ol><li><p>c<br>d</p></li></ol></li></ul><p>AT&amp;T &lt;tag&gt; don’t 1998</p>',
    '<p>naïve <strong>bo</strong>ld</p><hr><hr><p>x</p>',
  ])('counts the words of %s as the whole text does, through edits', (html) => {
    const editor = editorWith(html);
    const counted = () => {
      const text = documentText(editor);
      expect(text.words).toBe(countWords(text.html));
      return text.words;
    };
    const before = counted();
    editor.commands.setTextSelection(3);
    editor.commands.splitBlock();
    counted();
    editor.commands.joinBackward();
    expect(counted()).toBe(before);
    editor.commands.setTextSelection(editor.state.doc.content.size - 1);
    editor.commands.insertContent(' more words');
    expect(counted()).toBe(before + 2);
    editor.commands.undo();
    expect(counted()).toBe(before);
  });

  it('writes blocks without line breaks between them', () => {
    expect(documentText(editorWith('<p>One</p>\n<h1>Two</h1>')).html).toBe('<p>One</p><h1>Two</h1>');
  });
});

describe('paragraph style', () => {
  it.each([
    ['<p>here</p>', 'p'],
    ['<h1>here</h1>', 'h1'],
    ['<h3>here</h3>', 'h3'],
    ['<blockquote><p>here</p></blockquote>', 'quote'],
    ['<blockquote><h2>here</h2></blockquote>', 'h2'],
    ['<ul><li><p>here</p></li></ul>', 'p'],
  ])('reads %s as %s', (html, style) => {
    expect(paragraphStyle(editorWith(html))).toBe(style);
  });

  it('reads "p" without an editor', () => expect(paragraphStyle(null)).toBe('p'));

  it.each([
    ['<blockquote><h2>here</h2></blockquote>', 'p', '<p>here</p>'],
    ['<h2>here</h2>', 'quote', '<blockquote><p>here</p></blockquote>'],
    ['<blockquote><p>here</p></blockquote>', 'h1', '<h1>here</h1>'],
    ['<p>here</p>', 'h3', '<h3>here</h3>'],
  ] as const)('turns %s into %s style as %s', (html, style, result) => {
    const editor = editorWith(html);
    setActiveEditor(editor, 'doc');
    setParagraphStyle(style);
    // The trailing paragraph the editor always keeps after a last heading or quote is not the point here.
    expect(editor.getHTML().replace(/(<p><\/p>)+$/, '')).toBe(result);
  });

  it('does nothing without an active editor', () => {
    expect(getActiveEditor()).toBeNull();
    expect(() => setParagraphStyle('h1')).not.toThrow();
  });
});

describe('formatting toolbar', () => {
  /** Read what the toolbar shows: the style, whether the selector is off, Bold pressed, Undo and Redo off. */
  function shown(toolbar: HTMLElement) {
    const select = toolbar.querySelector<HTMLSelectElement>('#para-style')!;
    const button = (name: string) => toolbar.querySelector<HTMLButtonElement>(`[aria-label="${name}"]`)!;
    return {
      style: select.selectedOptions[0]?.textContent,
      disabled: select.disabled,
      bold: button('Bold').getAttribute('aria-pressed'),
      undo: button('Undo').disabled,
      redo: button('Redo').disabled,
    };
  }

  it('shows "Body", disables the selector, Undo and Redo, and ignores Bold without an active editor', () => {
    const toolbar = show(FormattingToolbar, {});
    click(toolbar.querySelector('[aria-label="Bold"]'));
    expect(shown(toolbar)).toEqual({ style: 'Body', disabled: true, bold: 'false', undo: true, redo: true });
  });

  it('follows the active editor: its style, its marks and its history', () => {
    const editor = editorWith('<blockquote><h2><strong>here</strong></h2></blockquote><p></p>');
    const caret = editor.state.selection.from;
    editor.commands.setTextSelection({ from: caret - 1, to: caret + 3 });
    // What a host does on every change.
    editor.on('transaction', bumpTick);
    setActiveEditor(editor, 'doc');
    const toolbar = show(FormattingToolbar, { compact: true });
    expect(toolbar.querySelector('.fb')?.classList.contains('compact')).toBe(true);
    expect(shown(toolbar)).toEqual({
      style: 'Subheading',
      disabled: false,
      bold: 'true',
      undo: true,
      redo: true,
    });
    click(toolbar.querySelector('[aria-label="Bold"]'));
    expect(editor.getHTML()).toContain('<h2>here</h2>');
    expect(shown(toolbar)).toMatchObject({ bold: 'false', undo: false });
    click(toolbar.querySelector('[aria-label="Undo"]'));
    expect(shown(toolbar)).toMatchObject({ bold: 'true', undo: true, redo: false });
  });

  it.each([
    ['<p>here</p>', 'h2', 'Subheading', '<h2>here</h2><p></p>'],
    // A selected scene break takes no paragraph style: the selector goes back to what is there.
    ['<p>a</p><hr><p>b</p>', 'h1', 'Body', '<p>a</p><hr><p>b</p>'],
  ])('in %s, choosing %s shows %s and leaves %s', (html, choice, label, result) => {
    const editor = editorWith(html);
    if (editor.state.doc.maybeChild(1)?.type.name === 'horizontalRule') {
      editor.view.dispatch(editor.state.tr.setSelection(NodeSelection.create(editor.state.doc, 3)));
    }
    editor.on('transaction', bumpTick);
    setActiveEditor(editor, 'doc');
    const toolbar = show(FormattingToolbar, {});
    enter(toolbar.querySelector('#para-style'), choice);
    expect([shown(toolbar).style, editor.getHTML()]).toEqual([label, result]);
  });
});

describe('active editor registry', () => {
  it('keeps the active editor when another one is released', () => {
    const [first, second] = [editorWith('<p>a</p>'), editorWith('<p>b</p>')];
    setActiveEditor(first, 'a');
    const tick = editorRegistry.tick;
    releaseActiveEditor(second);
    expect([getActiveEditor(), editorRegistry.activeId, editorRegistry.tick]).toEqual([first, 'a', tick]);
    releaseActiveEditor(first);
    expect([getActiveEditor(), editorRegistry.activeId]).toEqual([null, null]);
  });
});

describe('typewriter scrolling', () => {
  /** A 1000 px container at the screen's top, scrolled to 1000 px of 5000, holding a fake editor. */
  function page() {
    const container = document.createElement('div');
    container.setAttribute('data-scroll', '');
    const dom = container.appendChild(document.createElement('div'));
    container.getBoundingClientRect = () => ({ top: 0, height: 1000 }) as DOMRect;
    Object.defineProperty(container, 'clientHeight', { value: 1000 });
    Object.defineProperty(container, 'scrollHeight', { value: 5000 });
    container.scrollTop = 1000;
    let top = 0;
    const view = { dom, coordsAtPos: () => ({ top }), state: { selection: { from: 1 } } };
    /** Run typewriter scrolling with the caret at the given top. */
    const caretAt = (caretTop: number) => {
      top = caretTop;
      return typewriterScroll(view as unknown as EditorView);
    };
    return { container, caretAt };
  }

  afterEach(() => vi.useRealTimers());

  it.each([446, 454, 450])('leaves a caret at %d px, within 4 px of the 45 % line', (top) => {
    const { container, caretAt } = page();
    caretAt(top);
    expect(glideTarget(container)).toBeNull();
  });

  it.each([
    [455, 1005],
    [445, 995],
    [5000, 4000],
  ])('glides a caret at %d px to the line, the container to %d px at most its end', (top, target) => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'performance'] });
    const { container, caretAt } = page();
    caretAt(top);
    expect(glideTarget(container)).toBe(target);
    vi.advanceTimersByTime(100);
    expect(container.scrollTop).not.toBe(1000);
    vi.advanceTimersByTime(200);
    expect(container.scrollTop).toBe(target);
    expect(glideTarget(container)).toBeNull();
  });

  it('jumps to a new line typed while it still glides, and glides on for the same line', () => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'performance'] });
    const { container, caretAt } = page();
    caretAt(500);
    vi.advanceTimersByTime(50);
    const midway = container.scrollTop;
    // The same caret measured again for the same key, the glide having moved it up meanwhile.
    caretAt(500 - (midway - 1000));
    expect(container.scrollTop).toBe(midway);
    expect(glideTarget(container)).toBe(1050);
    caretAt(500 - (midway - 1000) + 50);
    expect(container.scrollTop).toBe(1100);
    expect(glideTarget(container)).toBeNull();
  });

  it('leaves the page to a writer who scrolls while it glides', () => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'performance'] });
    const { container, caretAt } = page();
    caretAt(950);
    vi.advanceTimersByTime(50);
    container.scrollTop = 200;
    vi.advanceTimersByTime(300);
    expect(container.scrollTop).toBe(200);
    expect(glideTarget(container)).toBeNull();
  });

  it('ignores a caret that cannot be measured', () => {
    const view = {
      dom: document.createElement('div'),
      coordsAtPos: () => {
        throw new Error('no layout');
      },
      state: { selection: { from: 1 } },
    };
    expect(() => typewriterScroll(view as unknown as EditorView)).not.toThrow();
  });
});

describe('bringing the caret into view', () => {
  /** Reveal a caret with the given top and bottom in a 500 px container at 0, scrolled to 100. */
  function reveal(top: number, bottom: number, inContainer = true) {
    const container = document.createElement('div');
    if (inContainer) container.setAttribute('data-scroll', '');
    const dom = container.appendChild(document.createElement('div'));
    container.getBoundingClientRect = () => ({ top: 0 }) as DOMRect;
    Object.defineProperty(container, 'clientHeight', { value: 500 });
    Object.defineProperty(container, 'scrollTop', { value: 100, writable: true });
    const caret = { top, bottom, left: 80, right: 81 };
    const selection = Object.create(TextSelection.prototype) as TextSelection;
    Object.defineProperty(selection, 'head', { value: 3 });
    const view = { dom, state: { selection }, coordsAtPos: () => caret };
    return { handled: revealCaret(view as unknown as EditorView), scrollTop: container.scrollTop };
  }

  it('leaves a caret already in view', () => {
    expect(reveal(0, 20)).toEqual({ handled: true, scrollTop: 100 });
    expect(reveal(480, 500)).toEqual({ handled: true, scrollTop: 100 });
  });

  it.each([
    [510, 530, 135],
    [-40, -20, 55],
  ])('scrolls a caret from %d to %d px 5 px inside the edge', (top, bottom, scrollTop) => {
    expect(reveal(top, bottom)).toEqual({ handled: true, scrollTop });
  });

  it('leaves an editor outside a scrolling container and a selected node to the editor', () => {
    expect(reveal(510, 530, false)).toEqual({ handled: false, scrollTop: 100 });
    const editor = editorWith('<p>a</p><hr><p>b</p>');
    editor.view.dispatch(editor.state.tr.setSelection(NodeSelection.create(editor.state.doc, 3)));
    const container = document.createElement('div');
    container.setAttribute('data-scroll', '');
    container.append(editor.view.dom);
    expect(revealCaret(editor.view)).toBe(false);
  });
});
