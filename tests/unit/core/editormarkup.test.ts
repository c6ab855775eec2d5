import { describe, expect, it, vi } from 'vitest';
import { editorHtml } from '../editorhtml';

// The sanitizer here always takes its full path, so that what it makes of a text can be compared
// with what the recogniser says of it.
vi.mock('../../../frontend/core/editormarkup', () => ({ isEditorMarkup: () => false }));
const { isEditorMarkup } = await vi.importActual<typeof import('../../../frontend/core/editormarkup')>(
  '../../../frontend/core/editormarkup',
);
const { sanitizeDocument } = await import('../../../frontend/core/sanitize');

// A small seeded generator, so that a failing text can be replayed.
function generator(seed: number): () => number {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
}

const legal: Record<string, string[]> = {
  '': ['p', 'h1', 'h2', 'h3', 'blockquote', 'ul', 'ol', 'hr'],
  blockquote: ['p', 'h2', 'ul', 'hr', 'blockquote'],
  li: ['p', 'ul', 'ol'],
  ul: ['li'],
  ol: ['li'],
  p: ['text', 'strong', 'em', 'u', 's', 'br'],
};
for (const name of ['h1', 'h2', 'h3', 'strong', 'em', 'u', 's']) legal[name] = legal.p;
const names = [
  'p',
  'h1',
  'h2',
  'h4',
  'blockquote',
  'ul',
  'ol',
  'li',
  'strong',
  'em',
  'b',
  'div',
  'br',
  'hr',
  'text',
];
const texts = ['Tide', ' ', '  ', '&amp;', '&lt;', '&gt;', '&nbsp;', '"', '“x”', '\n', '\t'];
const oddTexts = ['\u00a0', '&', '&amp', '>', '&quot;', '\r', '&#39;', '\0'];
const attributes = [
  ' start="3"',
  ' type="a"',
  ' start="2" type="i"',
  ' type="a" start="2"',
  ' start=" 4"',
  ' class="x"',
];

/** Markup that is mostly what the editor writes, with a slip here and there. */
function markup(next: () => number, parent: string, depth: number): string {
  const pick = <T>(list: T[]) => list[Math.floor(next() * list.length)];
  let html = '';
  for (let count = 1 + Math.floor(next() * 3); count > 0; count--) {
    const slip = next() < 0.15;
    const name = slip ? pick(names) : pick(legal[parent] ?? legal.p);
    if (name === 'text' || depth > 5) {
      html += next() < 0.9 ? pick(texts) : pick(oddTexts);
    } else if (name === 'br' || name === 'hr') {
      html += slip && next() < 0.5 ? `<${name}/>` : `<${name}>`;
    } else {
      const attrs = name === 'ol' && next() < 0.5 ? pick(attributes) : slip ? pick(attributes) : '';
      const end = slip && next() < 0.5 ? pick(['', `</${pick(names)}>`]) : `</${name}>`;
      html += `<${name}${attrs}>${markup(next, name, depth + 1)}${end}`;
    }
  }
  return html;
}

describe('isEditorMarkup', () => {
  it('recognises what the editor writes', () => {
    const html = editorHtml(
      '<h1>One &amp; only</h1><p></p><p>“Tom &lt;&amp;&gt; Jerry’s”  a\u00a0b<br>next <strong><em>both</em></strong> <u>u</u> <s>s</s></p>' +
        '<blockquote><p>quoted</p><h2>in a quote</h2><hr></blockquote><hr>' +
        '<ol start="3" type="a"><li><p>three</p><ul><li><p>nested</p><ol type="i"><li><p>deeper</p></li></ol></li></ul></li><li><p></p></li></ol>' +
        '<h3>Three</h3><p>end</p>',
    );
    expect(html).toContain('<ol start="3" type="a">');
    expect(html).toContain('&nbsp;');
    expect(isEditorMarkup(html)).toBe(true);
  });

  it('recognises only text that the sanitizer gives back unchanged', () => {
    const next = generator(7);
    let recognised = 0;
    for (let round = 0; round < 6000; round++) {
      const html = markup(next, '', 0);
      if (!isEditorMarkup(html)) continue;
      recognised++;
      expect(sanitizeDocument(html), html).toBe(html);
    }
    expect(recognised).toBeGreaterThan(500);
  });

  it.each([
    '<p>a<p>b</p></p>',
    '<h1><h2>x</h2></h1>',
    '<ul><li><p>a</p><li><p>b</p></ul>',
    '<ul><li><li><p>x</p></li></li></ul>',
    '<p><strong>a</p>b</strong>',
    '<p>x',
    '<P>x</P>',
    '<hr/>',
    '<p>a<br></br>b</p>',
    '<p>a &amp b</p>',
    '<p>a &quot;b&quot;</p>',
    '<p>a\u00a0b</p>',
    '<p>1 > 0</p>',
    '<p>a\r\nb</p>',
    '<ol start=" 2"><li><p>x</p></li></ol>',
    '<p class="x">x</p>',
    '<p>x</p><script>y</script>',
  ])('does not take %j, which the sanitizer changes, for editor text', (html) => {
    expect(isEditorMarkup(html)).toBe(false);
    expect(sanitizeDocument(html)).not.toBe(html);
  });
});
