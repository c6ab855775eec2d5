import { describe, expect, it } from 'vitest';
import { escapeHtml, htmlToMarkdown, htmlToText } from '../../../frontend/core/convert';

describe('htmlToText and htmlToMarkdown', () => {
  it.each([
    ['an empty text', '', '', ''],
    ['a missing text', undefined, '', ''],
    ['two paragraphs', '<p>One</p><p>Two</p>', 'One\n\nTwo', 'One\n\nTwo'],
    ['a scene break', '<p>One</p><hr><p>Two</p>', 'One\n\n#\n\nTwo', 'One\n\n* * *\n\nTwo'],
    ['empty paragraphs between others', '<p>One</p><p></p><p> </p><p>Two</p>', 'One\n\nTwo', 'One\n\nTwo'],
    ['only empty paragraphs', '<p></p><p></p>', '', ''],
    ['a bulleted list', '<ul><li><p>a</p></li><li><p>b</p></li></ul>', '• a\n\n• b', '- a\n- b'],
    [
      'a numbered list, whatever its start',
      '<ol start="4"><li><p>a</p></li><li><p>b</p></li></ol>',
      '• a\n\n• b',
      '1. a\n2. b',
    ],
    ['an empty list item', '<ul><li><p></p></li></ul>', '• ', '- '],
    ['a list between paragraphs', '<p>x</p><ul><li>a</li></ul><p>y</p>', 'x\n\n• a\n\ny', 'x\n\n- a\n\ny'],
    [
      'a nested list inside an item',
      '<ul><li><p>a</p><ul><li><p>b</p></li></ul></li><li><p>c</p></li></ul>',
      '• ab\n\n• c',
      '- ab\n- c',
    ],
    [
      'inline marks',
      '<p><strong>bold</strong> <em>it</em> <u>under</u> <s>gone</s></p>',
      'bold it under gone',
      '**bold** *it* under ~~gone~~',
    ],
    ['headings', '<h1>A</h1><h2>B</h2><h3>C</h3>', 'A\n\nB\n\nC', '# A\n\n## B\n\n### C'],
    ['an empty heading', '<p>x</p><h2></h2><p>y</p>', 'x\n\ny', 'x\n\n## \n\ny'],
    ['a quote with a line break', '<blockquote><p>one<br>two</p></blockquote>', 'onetwo', '> one  \n> two'],
    [
      'Markdown characters in the text',
      '<p>*not bold* # and _this_</p><p># no heading</p>',
      '*not bold* # and _this_\n\n# no heading',
      '*not bold* # and _this_\n\n# no heading',
    ],
    ['a character reference', '<p>Tom &amp; Jerry&nbsp;go</p>', 'Tom & Jerry\u00a0go', 'Tom & Jerry\u00a0go'],
    [
      'a link',
      '<p><a href="https://x.test/">site</a> and <a>bare</a></p>',
      'site and bare',
      '[site](https://x.test/) and [bare]()',
    ],
    ['a comment', '<p>a<!-- note --></p><!-- loose -->', 'a', 'a'],
    ['loose text at the top level', ' loose <p>p</p>', 'loose\n\np', 'loose\n\np'],
  ])('convert %s', (_name, html, text, markdown) => {
    expect(htmlToText(html)).toBe(text);
    expect(htmlToMarkdown(html)).toBe(markdown);
  });

  it('keeps empty headings, quotes and lists in Markdown as blocks of their own', () => {
    expect(htmlToMarkdown('<p>a</p><ul></ul><blockquote></blockquote><p>b</p>')).toBe('a\n\n\n\n> \n\nb');
  });

  it('parses the text away from the page, where nothing in it can act', () => {
    let upgraded = 0;
    customElements.define(
      'x-watcher',
      class extends HTMLElement {
        constructor() {
          super();
          upgraded++;
        }
      },
    );
    expect(htmlToText('<p>a</p><x-watcher>b</x-watcher>')).toBe('a\n\nb');
    expect(upgraded).toBe(0);
  });
});

describe('escapeHtml', () => {
  it.each([
    ['a missing value', undefined, ''],
    ['null', null, ''],
    ['a number', 42, '42'],
    ['false', false, 'false'],
    ['markup', '<a href="x">&</a>', '&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;'],
    ['an apostrophe', "it's", "it's"],
    ['an existing reference, escaped once more', '&amp;', '&amp;amp;'],
  ])('escapes %s', (_name, value, expected) => {
    expect(escapeHtml(value)).toBe(expected);
  });
});
