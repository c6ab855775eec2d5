// Document text can arrive from outside (a backup file), so it is reduced to what the editor
// itself writes before it goes into a compiled file or onto the page.
import DOMPurify from 'dompurify';
import { isEditorMarkup } from './editormarkup';

const documentTags = [
  'p',
  'h1',
  'h2',
  'h3',
  'blockquote',
  'ul',
  'ol',
  'li',
  'hr',
  'br',
  'strong',
  'em',
  'u',
  's',
];

const config = {
  ALLOWED_TAGS: documentTags,
  ALLOWED_ATTR: [],
  ADD_ATTR: (attr: string, tag: string) => tag === 'ol' && (attr === 'start' || attr === 'type'),
  ALLOW_DATA_ATTR: false,
  ALLOW_ARIA_ATTR: false,
};

/** Reduce document HTML to the elements and attributes the editor writes; editor-made text comes back unchanged. */
export function sanitizeDocument(html: string): string {
  if (!html) return '';
  // The editor's own text is what the sanitizer keeps; recognising it is many times faster than parsing it.
  if (isEditorMarkup(html)) return html;
  return DOMPurify.sanitize(html, config);
}
