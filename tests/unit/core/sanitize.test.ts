import { describe, expect, it } from 'vitest';
import { sanitizeDocument } from '../../../frontend/core/sanitize';
import { editorHtml } from '../editorhtml';

describe('sanitizeDocument', () => {
  it('passes text the editor wrote through byte for byte', () => {
    const html = editorHtml(
      '<h1>One &amp; only</h1><p></p><p>“Tom &lt;&amp;&gt; Jerry’s” a\u00a0b<br>next <strong><em>both</em></strong> <u>u</u> <s>s</s></p>' +
        '<blockquote><p>quoted</p><h2>in a quote</h2></blockquote><hr>' +
        '<ol start="3"><li><p>three</p><ul><li><p>nested</p><ol type="a"><li><p>deeper</p></li></ol></li></ul></li><li><p></p></li></ol>' +
        '<h3>Three</h3><p>end</p>',
    );
    expect(html).toContain('<ol start="3">');
    expect(html).toContain('&nbsp;');
    expect(html).toContain('<p></p>');
    expect(sanitizeDocument(html)).toBe(html);
  });

  it.each([
    '<p></p>',
    '<p>a &amp; b &lt; c &gt; d “e” ’f’ g&nbsp;h</p>',
    '<ol start="3" type="i"><li><p>x</p></li></ol>',
    '<ul><li><p>a</p><ul><li><p>b</p></li></ul></li></ul>',
    '<p>line<br>break</p><hr><p><strong>b</strong><em>i</em><u>u</u><s>s</s></p>',
  ])('keeps %s unchanged', (html) => {
    expect(sanitizeDocument(html)).toBe(html);
  });

  it.each([
    ['<p>hi</p><script>alert(1)</script>', '<p>hi</p>'],
    ['<p onclick="steal()">hi</p>', '<p>hi</p>'],
    ['<img src="x" onerror="steal()"><p>hi</p>', '<p>hi</p>'],
    ['<p>a <a href="javascript:steal()">link</a></p>', '<p>a link</p>'],
    ['<p style="color:red" class="x" data-x="1">hi</p>', '<p>hi</p>'],
    ['<ul start="2" type="disc"><li><p>x</p></li></ul>', '<ul><li><p>x</p></li></ul>'],
    ['<ol start="2" onclick="x()"><li><p>x</p></li></ol>', '<ol start="2"><li><p>x</p></li></ol>'],
    ['<iframe src="https://example.com"></iframe><style>p{}</style><h4>four</h4>', 'four'],
    ['<svg><script>alert(1)</script></svg><div><span>kept</span></div>', 'kept'],
  ])('reduces %s to %s', (html, clean) => {
    expect(sanitizeDocument(html)).toBe(clean);
  });

  it('gives the empty string for an empty document', () => {
    expect(sanitizeDocument('')).toBe('');
  });
});
