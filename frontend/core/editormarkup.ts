// Recognises document text in the exact form the editor writes it. Such text holds only the
// editor's elements, nested as the HTML parser would nest them and all closed, no attribute but an
// ordered list's start and type, and no character that serialising would write differently; so
// parsing and serialising it gives it back byte for byte, and the sanitizer would too.

const blocks = new Set(['p', 'h1', 'h2', 'h3', 'blockquote', 'ul', 'ol', 'hr']);
const inlines = new Set(['strong', 'em', 'u', 's', 'br']);

/** What each element may hold: its children's names, and whether text. The root is ''. */
const holds: Record<string, { children: Set<string>; text: boolean }> = {
  '': { children: blocks, text: false },
  blockquote: { children: blocks, text: false },
  li: { children: blocks, text: false },
  ul: { children: new Set(['li']), text: false },
  ol: { children: new Set(['li']), text: false },
};
for (const name of ['p', 'h1', 'h2', 'h3', 'strong', 'em', 'u', 's'])
  holds[name] = { children: inlines, text: true };

const voids = new Set(['hr', 'br']);
const tag = /<(\/?)([a-z1-3]+)((?: start="\d+")?(?: type="[1aAiI]")?)>/y;
// Text the serialiser writes back as it is: no raw "&", "<", ">" or no-break space, no carriage
// return or NUL, which the parser rewrites; only the four references it writes itself.
const text = /[^&<>\u00a0\r\0]*(?:&(?:amp|lt|gt|nbsp);[^&<>\u00a0\r\0]*)*/y;

/** Whether the text is markup the editor writes, which comes out of parsing and serialising unchanged. */
export function isEditorMarkup(html: string): boolean {
  const open: string[] = [''];
  let at = 0;
  while (at < html.length) {
    const parent = open[open.length - 1];
    if (html[at] !== '<') {
      text.lastIndex = at;
      if (!holds[parent].text || !text.test(html) || text.lastIndex === at) return false;
      at = text.lastIndex;
      continue;
    }
    tag.lastIndex = at;
    const match = tag.exec(html);
    if (!match) return false;
    const [, close, name, attributes] = match;
    at = tag.lastIndex;
    if (close) {
      if (name !== parent || attributes || open.length === 1) return false;
      open.pop();
    } else {
      if (!holds[parent].children.has(name) || (attributes && name !== 'ol')) return false;
      if (!voids.has(name)) open.push(name);
    }
  }
  return open.length === 1;
}
