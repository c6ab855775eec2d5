// The project's records: ids, new nodes, the default lists, word counts and the day key.
import type { BinderNode, Label, NodeType, Status } from './types';

/** Make a new node id: ten hexadecimal digits of a random UUID, or base-36 digits where no UUID source exists. */
export function newId(): string {
  // randomUUID is missing outside secure contexts (a page served over plain http).
  if (typeof globalThis.crypto?.randomUUID === 'function') {
    return globalThis.crypto.randomUUID().replace(/-/g, '').slice(0, 10);
  }
  return Math.random().toString(36).slice(2, 12);
}

/** Make a new binder node of the given type with the default fields, the extra fields laid over them. */
export function newNode(type: NodeType, title = '', extra: Partial<BinderNode> = {}): BinderNode {
  const now = Date.now();
  return {
    id: newId(),
    type,
    title,
    synopsis: '',
    notes: '',
    label: null,
    status: null,
    keywords: [],
    include: true,
    children: [],
    words: 0,
    target: 0,
    created: now,
    modified: now,
    ...extra,
  };
}

/** The labels every new project starts with; copy them, never change them. */
export const defaultLabels: readonly Readonly<Label>[] = Object.freeze([
  Object.freeze({ id: 'l1', name: 'Concept', color: '#7a8fb0' }),
  Object.freeze({ id: 'l2', name: 'Chapter', color: '#4f7cac' }),
  Object.freeze({ id: 'l3', name: 'Scene', color: '#5d9a83' }),
  Object.freeze({ id: 'l4', name: 'Idea', color: '#c49a3a' }),
  Object.freeze({ id: 'l5', name: 'Notes', color: '#a26a8f' }),
]);

/** The statuses every new project starts with; copy them, never change them. */
export const defaultStatuses: readonly Readonly<Status>[] = Object.freeze([
  Object.freeze({ id: 's1', name: 'To Do' }),
  Object.freeze({ id: 's2', name: 'First Draft' }),
  Object.freeze({ id: 's3', name: 'Revised Draft' }),
  Object.freeze({ id: 's4', name: 'Final Draft' }),
  Object.freeze({ id: 's5', name: 'Done' }),
]);

const blockEnd = /<\/(?:p|h[1-6]|li|blockquote)>/gi;
const anyTag = /<[^>]+>/g;
const nbsp = /&nbsp;/g;
const charRef = /&[A-Za-z0-9#]+;/g;
const word = /[\p{L}\p{N}][\p{L}\p{N}'’-]*/gu;

/** Count the words of a document text, reading its HTML directly. */
export function countWords(html: string | null | undefined): number {
  if (!html) return 0;
  const text = html
    .replace(blockEnd, ' ')
    .replace(anyTag, ' ')
    .replace(nbsp, ' ')
    // A reference stands for one character, so it joins or makes a word as that character would.
    .replace(charRef, 'x');
  let count = 0;
  word.lastIndex = 0;
  while (word.exec(text) !== null) count++;
  return count;
}

/** Give today's UTC date as YYYY-MM-DD, the key of the daily word count. */
export function todayKey(): string {
  return new Date().toISOString().slice(0, 10);
}
