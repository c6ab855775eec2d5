// The Binder's search over titles, document texts, synopses and notes.
import { htmlToText } from '../../core/convert';
import { ancestorTitles, nodePaths } from '../../core/tree';
import type { BinderNode, Contents, ProjectMeta } from '../../core/types';

export interface SearchResult {
  /** The node itself, so that its shown title follows later edits. */
  n: BinderNode;
  /** A window of the text around the match, or the node's synopsis. */
  snippet: string;
  /** The ancestors' titles from the top level down, joined with " › ". */
  where: string;
}

/** What the search compares, read out of the project once per change of it rather than on every key. */
export interface SearchIndex {
  /** Every node but the roots, in node-table order. */
  entries: SearchEntry[];
  pathOf: (id: string) => BinderNode[];
}

interface SearchEntry {
  node: BinderNode;
  title: string;
  synopsis: string;
  notes: string;
  text: TextForms;
}

/** At most this many results are listed. */
export const searchResultLimit = 80;
/** Characters of text shown before a match. */
export const snippetLead = 30;
/** Characters of text shown after a match. */
export const snippetTail = 50;

/** Read the project's searchable fields, lower-cased. */
export function searchIndex(meta: ProjectMeta, contents: Contents): SearchIndex {
  const entries: SearchEntry[] = [];
  for (const node of Object.values(meta.nodes)) {
    if (node.type === 'draft' || node.type === 'research' || node.type === 'trash') continue;
    entries.push({
      node,
      title: node.title.toLowerCase(),
      synopsis: node.synopsis.toLowerCase(),
      notes: node.notes.toLowerCase(),
      text: textForms(node, contents[node.id] ?? ''),
    });
  }
  return { entries, pathOf: nodePaths(meta) };
}

/** Give the query a search string stands for: trimmed and lower-cased; empty means no search. */
export function searchQuery(search: string): string {
  return search.trim().toLowerCase();
}

/** Find the items whose title, text, synopsis or notes hold the (non-empty) query. */
export function searchResults(index: SearchIndex, query: string): SearchResult[] {
  const results: SearchResult[] = [];
  for (const entry of index.entries) {
    if (results.length === searchResultLimit) break;
    const snippet = matchSnippet(entry, query);
    if (snippet === null) continue;
    results.push({ n: entry.node, snippet, where: ancestorTitles(index.pathOf(entry.node.id)) });
  }
  return results;
}

// The snippet of a hit, or null when the node does not match.
function matchSnippet(entry: SearchEntry, query: string): string | null {
  if (entry.title.includes(query)) return entry.node.synopsis;
  // The markup test is cheap and comes first: only then is the document parsed.
  if (entry.text.lowerHtml.includes(query)) {
    const { text, lowerText } = plainForms(entry.text);
    const k = lowerText.indexOf(query);
    if (k >= 0) return textWindow(text, k, query.length);
  }
  if (entry.synopsis.includes(query) || entry.notes.includes(query)) return entry.node.synopsis;
  return null;
}

/** Main-thread time the warming below takes at a stretch; keys typed meanwhile run between the stretches. */
const warmStretch = 4;

/**
 * Turn the index's document texts into plain text ahead of the keys that need it, a stretch at a time;
 * gives the function that stops it. Parsing the texts of the first matches was most of a first key's work.
 */
export function warmSearchIndex(index: SearchIndex): () => void {
  let next = 0;
  let timer = setTimeout(stretch);
  function stretch() {
    const end = performance.now() + warmStretch;
    while (next < index.entries.length && performance.now() < end) plainForms(index.entries[next++].text);
    if (next < index.entries.length) timer = setTimeout(stretch);
  }
  return () => clearTimeout(timer);
}

function textWindow(text: string, k: number, length: number): string {
  const window = text.slice(Math.max(0, k - snippetLead), k + length + snippetTail).replace(/\s+/g, ' ');
  return (k > snippetLead ? '…' : '') + window + '…';
}

// A document text in the forms the search compares, made once per text: lower-casing and parsing
// every text of a long project anew took most of the time of a key.
interface TextForms {
  html: string;
  lowerHtml: string;
  /** The plain text and its lower-cased form, once the markup has matched a query. */
  plain?: { text: string; lowerText: string };
}

// Kept with the node, so that a removed node or a replaced project takes its forms with it.
const textFormsOf = new WeakMap<BinderNode, TextForms>();

function textForms(node: BinderNode, html: string): TextForms {
  let forms = textFormsOf.get(node);
  if (forms?.html !== html) {
    forms = { html, lowerHtml: html.toLowerCase() };
    textFormsOf.set(node, forms);
  }
  return forms;
}

function plainForms(forms: TextForms): { text: string; lowerText: string } {
  if (!forms.plain) {
    const text = htmlToText(forms.html);
    forms.plain = { text, lowerText: text.toLowerCase() };
  }
  return forms.plain;
}
