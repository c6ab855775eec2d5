// The project's records: ids, new nodes, the default lists, word counts and the day key.
import type { BinderNode, CompileSettings, Label, NodeType, Status, Targets } from './types';

/** Make a new node id: ten hexadecimal digits of a random UUID, or base-36 digits where no UUID source exists. */
export function newId(): string {
  for (;;) {
    const id = randomId();
    // A key that reads as an array index (all digits, below 2^32 - 1) would be listed first in
    // the node map, out of the order in which nodes were added; draw again for those few.
    if (!isArrayIndex(id)) return id;
  }
}

function randomId(): string {
  // randomUUID is missing outside secure contexts (a page served over plain http).
  if (typeof globalThis.crypto?.randomUUID === 'function') {
    return globalThis.crypto.randomUUID().replace(/-/g, '').slice(0, 10);
  }
  return Math.random().toString(36).slice(2, 12);
}

function isArrayIndex(key: string): boolean {
  return /^(?:0|[1-9]\d*)$/.test(key) && Number(key) < 2 ** 32 - 1;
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

/** Give the word targets of a new project: 80,000 for the manuscript, 1,000 a day, no deadline. */
export function defaultTargets(): Targets {
  return { draft: 80000, session: 1000, deadline: '' };
}

/** Give the compile settings of a new project: a standard manuscript with title page and chapter titles. */
export function defaultCompileSettings(): CompileSettings {
  return { format: 'manuscript', titlePage: true, chapterTitles: true, sceneSep: '#' };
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

const letterOrNumber = /^[\p{L}\p{N}]$/u;
const blockEnd = /<\/(?:p|h[1-6]|li|blockquote)>/iy;

// What each UTF-16 unit is to the word scan. Letters and numbers are learnt from the regular expression
// as they are first met; the units that need a closer look are marked up front.
const unknown = 0;
const wordUnit = 1;
const otherUnit = 2;
const joinerUnit = 3; // apostrophe, right single quotation mark, hyphen-minus: inside a word only
const lessThan = 4;
const ampersand = 5;
const highSurrogate = 6;

const unitKind = new Uint8Array(0x10000);
unitKind[0x27] = joinerUnit;
unitKind[0x2019] = joinerUnit;
unitKind[0x2d] = joinerUnit;
unitKind[0x3c] = lessThan;
unitKind[0x26] = ampersand;
unitKind.fill(highSurrogate, 0xd800, 0xdc00);

function isReferenceUnit(code: number): boolean {
  return (
    (code >= 0x61 && code <= 0x7a) ||
    (code >= 0x41 && code <= 0x5a) ||
    (code >= 0x30 && code <= 0x39) ||
    code === 0x23
  );
}

// The length of the closing block tag (</p>, </li>, ...) that starts at `at`, or 0.
function blockEndLength(text: string, at: number): number {
  if (text.charCodeAt(at + 1) !== 0x2f) return 0;
  blockEnd.lastIndex = at;
  return blockEnd.test(text) ? blockEnd.lastIndex - at : 0;
}

// Where the tag that opens before `from` ends: the first ">" from there on that does not close a block
// tag, since those have already become spaces when the other tags are taken out; -1 when there is none.
function tagEnd(text: string, from: number): number {
  let end = text.indexOf('>', from);
  while (end !== -1) {
    const open = text.lastIndexOf('<', end);
    if (open < from || blockEndLength(text, open) !== end - open + 1) break;
    end = text.indexOf('>', end + 1);
  }
  return end;
}

/**
 * Count the words of a document text, reading its HTML directly.
 *
 * The text is read as if the closing block tags and then every other tag had become spaces, then
 * "&nbsp;" a space and every other character reference the letter x; a word is a run that starts with a
 * letter or number and goes on with those, apostrophes and hyphens. Those steps are taken in one scan,
 * because the intermediate strings and per-word regular expression matches would cost a whole novel
 * several times its time budget.
 */
export function countWords(html: string | null | undefined): number {
  if (!html) return 0;
  const length = html.length;
  let count = 0;
  let inWord = false;
  // The end of the next tag, kept so that an unclosed "<" is not searched past again and again.
  let nextTagEnd = -2;
  for (let i = 0; i < length; i++) {
    const code = html.charCodeAt(i);
    let kind = unitKind[code];
    if (kind === unknown) {
      kind = letterOrNumber.test(html[i]) ? wordUnit : otherUnit;
      unitKind[code] = kind;
    }
    if (kind === wordUnit) {
      if (!inWord) count++;
      inWord = true;
      continue;
    }
    if (kind === joinerUnit) continue;
    if (kind === lessThan) {
      const closing = blockEndLength(html, i);
      if (closing > 0) {
        i += closing - 1;
      } else if (i + 1 < length && html.charCodeAt(i + 1) !== 0x3e) {
        if (nextTagEnd !== -1 && nextTagEnd <= i) nextTagEnd = tagEnd(html, i + 1);
        if (nextTagEnd !== -1) i = nextTagEnd;
      }
    } else if (kind === ampersand) {
      let end = i + 1;
      while (end < length && isReferenceUnit(html.charCodeAt(end))) end++;
      if (end > i + 1 && end < length && html.charCodeAt(end) === 0x3b) {
        const isNbsp = end - i === 5 && html.startsWith('&nbsp;', i);
        i = end;
        // Any other reference stands for one character, so it joins or makes a word as that would.
        if (!isNbsp) {
          if (!inWord) count++;
          inWord = true;
          continue;
        }
      }
    } else if (kind === highSurrogate && i + 1 < length && letterOrNumber.test(html.slice(i, i + 2))) {
      if (!inWord) count++;
      inWord = true;
      i++;
      continue;
    }
    inWord = false;
  }
  return count;
}

/** Give today's UTC date as YYYY-MM-DD, the key of the daily word count. */
export function todayKey(): string {
  return new Date().toISOString().slice(0, 10);
}
