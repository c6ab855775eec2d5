// The Binder's search over titles, document texts, synopses and notes.
import { htmlToText } from '../../core/convert';
import { nodePath } from '../../core/tree';
import type { BinderNode, Contents, ProjectMeta } from '../../core/types';

export interface SearchResult {
  /** The node itself, so that its shown title follows later edits. */
  n: BinderNode;
  /** A window of the text around the match, or the node's synopsis. */
  snippet: string;
  /** The ancestors' titles from the top level down, joined with " › ". */
  where: string;
}

/** At most this many results are listed. */
export const searchResultLimit = 80;
/** Characters of text shown before a match. */
export const snippetLead = 30;
/** Characters of text shown after a match. */
export const snippetTail = 50;

/** Find the items whose title, text, synopsis or notes hold the query; null for an empty query. */
export function searchResults(meta: ProjectMeta, contents: Contents, search: string): SearchResult[] | null {
  const query = search.trim().toLowerCase();
  if (query === '') return null;
  const results: SearchResult[] = [];
  for (const node of Object.values(meta.nodes)) {
    if (results.length === searchResultLimit) break;
    if (node.type === 'draft' || node.type === 'research' || node.type === 'trash') continue;
    const snippet = matchSnippet(node, contents[node.id] ?? '', query);
    if (snippet === null) continue;
    const where = nodePath(meta, node.id)
      .slice(0, -1)
      .map((ancestor) => ancestor.title)
      .join(' › ');
    results.push({ n: node, snippet, where });
  }
  return results;
}

// The snippet of a hit, or null when the node does not match.
function matchSnippet(node: BinderNode, html: string, query: string): string | null {
  if (node.title.toLowerCase().includes(query)) return node.synopsis;
  // The markup test is cheap and comes first: only then is the document parsed.
  if (html.toLowerCase().includes(query)) {
    const text = htmlToText(html);
    const k = text.toLowerCase().indexOf(query);
    if (k >= 0) return textWindow(text, k, query.length);
  }
  if (node.synopsis.toLowerCase().includes(query) || node.notes.toLowerCase().includes(query)) {
    return node.synopsis;
  }
  return null;
}

function textWindow(text: string, k: number, length: number): string {
  const window = text.slice(Math.max(0, k - snippetLead), k + length + snippetTail).replace(/\s+/g, ' ');
  return (k > snippetLead ? '…' : '') + window + '…';
}
