// Plain-text and Markdown forms of a document text, and escaping for HTML output.

let container: HTMLDivElement | null = null;

// Parse into a document that is never rendered: its images are not fetched and its handlers never run,
// so a text from an opened backup cannot act while it is converted. One element holds each text in
// turn while it is converted; the conversions are synchronous, so no two share it.
function parsed(html: string): HTMLDivElement {
  container ??= document.implementation.createHTMLDocument('').createElement('div');
  container.innerHTML = html;
  return container;
}

function isElement(node: Node): node is Element {
  return node.nodeType === Node.ELEMENT_NODE;
}

function textOf(node: Node): string {
  return node.nodeType === Node.COMMENT_NODE ? '' : (node.textContent ?? '');
}

function listItems(list: Element): Element[] {
  const items: Element[] = [];
  for (let child = list.firstElementChild; child; child = child.nextElementSibling)
    if (child.localName === 'li') items.push(child);
  return items;
}

/** Turn a document text into plain text: one block per top-level element, blocks parted by a blank line. */
export function htmlToText(html: string | null | undefined): string {
  if (!html) return '';
  const blocks: string[] = [];
  for (let node = parsed(html).firstChild; node; node = node.nextSibling) {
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

// Sibling links are much faster to follow than a child list in the web engine.
function renderChildren(node: Node): string {
  let out = '';
  for (let child = node.firstChild; child; child = child.nextSibling) out += renderInline(child);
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
  for (let node = parsed(html).firstChild; node; node = node.nextSibling) {
    const block = markdownBlock(node);
    if (block !== null) blocks.push(block);
  }
  return blocks.join('\n\n');
}

/** Make any value safe inside HTML element content or a double-quoted attribute. */
export function escapeHtml(value: unknown): string {
  if (value === null || value === undefined) return '';
  // Four plain replacements run several times faster than one with a callback on a whole book;
  // "&" goes first, so the references the others write are not escaped again.
  return String(value)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}
