// Plain-text and Markdown forms of a document text, and escaping for HTML output.

let inertDocument: Document | null = null;

// Parse into a document that is never rendered: its images are not fetched and its handlers never run,
// so a text from an opened backup cannot act while it is converted.
function topLevelNodes(html: string): ChildNode[] {
  inertDocument ??= document.implementation.createHTMLDocument('');
  const div = inertDocument.createElement('div');
  div.innerHTML = html;
  return [...div.childNodes];
}

function isElement(node: Node): node is Element {
  return node.nodeType === Node.ELEMENT_NODE;
}

function textOf(node: Node): string {
  return node.nodeType === Node.COMMENT_NODE ? '' : (node.textContent ?? '');
}

function listItems(list: Element): Element[] {
  return [...list.children].filter((child) => child.localName === 'li');
}

/** Turn a document text into plain text: one block per top-level element, blocks parted by a blank line. */
export function htmlToText(html: string | null | undefined): string {
  if (!html) return '';
  const blocks: string[] = [];
  for (const node of topLevelNodes(html)) {
    if (!isElement(node)) {
      blocks.push(textOf(node).trim());
    } else if (node.localName === 'hr') {
      blocks.push('#');
    } else if (node.localName === 'ul' || node.localName === 'ol') {
      for (const item of listItems(node)) blocks.push('• ' + textOf(item).trim());
    } else {
      blocks.push(textOf(node).trim());
    }
  }
  return blocks.filter((block) => block !== '').join('\n\n');
}

function renderChildren(node: Node): string {
  let out = '';
  for (const child of node.childNodes) out += renderInline(child);
  return out;
}

function renderInline(node: Node): string {
  if (node.nodeType === Node.TEXT_NODE) return node.textContent ?? '';
  if (!isElement(node)) return '';
  const inner = renderChildren(node);
  switch (node.localName) {
    case 'strong':
    case 'b':
      return `**${inner}**`;
    case 'em':
    case 'i':
      return `*${inner}*`;
    case 's':
      return `~~${inner}~~`;
    case 'br':
      return '  \n';
    case 'a':
      return `[${inner}](${node.getAttribute('href') ?? ''})`;
    default:
      return inner;
  }
}

function markdownBlock(node: ChildNode): string | null {
  if (!isElement(node)) {
    // Loose text never comes from the editor; keep it as a paragraph would be kept.
    const text = textOf(node).trim();
    return text === '' ? null : text;
  }
  switch (node.localName) {
    case 'h1':
      return '# ' + renderChildren(node);
    case 'h2':
      return '## ' + renderChildren(node);
    case 'h3':
      return '### ' + renderChildren(node);
    case 'blockquote':
      return renderChildren(node)
        .split('\n')
        .map((line) => '> ' + line)
        .join('\n');
    case 'hr':
      return '* * *';
    case 'ul':
      return listItems(node)
        .map((item) => '- ' + renderChildren(item).trim())
        .join('\n');
    case 'ol':
      return listItems(node)
        .map((item, index) => `${index + 1}. ` + renderChildren(item).trim())
        .join('\n');
    default: {
      const text = renderChildren(node).trim();
      return text === '' ? null : text;
    }
  }
}

/** Turn a document text into Markdown: one block per top-level element, blocks parted by a blank line. */
export function htmlToMarkdown(html: string | null | undefined): string {
  if (!html) return '';
  const blocks: string[] = [];
  for (const node of topLevelNodes(html)) {
    const block = markdownBlock(node);
    if (block !== null) blocks.push(block);
  }
  return blocks.join('\n\n');
}

const htmlEscapes: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

/** Make any value safe inside HTML element content or a double-quoted attribute. */
export function escapeHtml(value: unknown): string {
  if (value === null || value === undefined) return '';
  return String(value).replace(/[&<>"]/g, (char) => htmlEscapes[char]);
}
