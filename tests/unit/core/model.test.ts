import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  countWords,
  defaultLabels,
  defaultStatuses,
  newId,
  newNode,
  todayKey,
} from '../../../frontend/core/model';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('newId', () => {
  it('gives ten hexadecimal digits taken from a random UUID', () => {
    vi.spyOn(crypto, 'randomUUID').mockReturnValue('0123abcd-ef45-4678-9abc-def012345678');
    expect(newId()).toBe('0123abcdef');
  });

  it('falls back to base-36 digits of a random number where no UUID source exists', () => {
    vi.stubGlobal('crypto', {});
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    expect(newId()).toBe('i');
    vi.spyOn(Math, 'random').mockReturnValue(0.123456789);
    expect(newId()).toBe((0.123456789).toString(36).slice(2, 12));
    expect(newId()).toHaveLength(10);
  });

  it('draws again rather than give an id that a node map would list before the others', () => {
    const uuids = ['12345678-90ab-4cde-8f01-234567890abc', '0123abcd-ef45-4678-9abc-def012345678'];
    vi.spyOn(crypto, 'randomUUID').mockImplementation(
      () => uuids.shift() as `${string}-${string}-${string}-${string}-${string}`,
    );
    expect(newId()).toBe('0123abcdef');
  });

  it.each(['9999999999', '0123456789'])('keeps %s, which a node map lists in its place', (digits) => {
    vi.spyOn(crypto, 'randomUUID').mockReturnValue(
      `${digits.slice(0, 8)}-${digits.slice(8)}00-4000-8000-000000000000`,
    );
    expect(newId()).toBe(digits);
  });

  it('gives a different id on each call', () => {
    const ids = new Set(Array.from({ length: 200 }, newId));
    expect(ids.size).toBe(200);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{10}$/);
  });
});

describe('newNode', () => {
  it('writes the default fields in order, with one clock reading for created and modified', () => {
    vi.useFakeTimers({ now: 1_700_000_000_000 });
    const node = newNode('text', 'Scene', { include: false });
    expect(Object.keys(node)).toEqual([
      'id',
      'type',
      'title',
      'synopsis',
      'notes',
      'label',
      'status',
      'keywords',
      'include',
      'children',
      'words',
      'target',
      'created',
      'modified',
    ]);
    expect(node).toEqual({
      id: expect.stringMatching(/^[0-9a-f]{10}$/),
      type: 'text',
      title: 'Scene',
      synopsis: '',
      notes: '',
      label: null,
      status: null,
      keywords: [],
      include: false,
      children: [],
      words: 0,
      target: 0,
      created: 1_700_000_000_000,
      modified: 1_700_000_000_000,
    });
  });

  it('defaults the title to the empty string and lets the extra fields replace any default', () => {
    expect(newNode('folder').title).toBe('');
    const copy = newNode('text', 'Copy', { id: 'fixed', children: ['a'], trashedFrom: null });
    expect(copy.id).toBe('fixed');
    expect(copy.children).toEqual(['a']);
    expect(Object.keys(copy).at(-1)).toBe('trashedFrom');
  });

  it('gives every node lists of its own', () => {
    const a = newNode('text');
    const b = newNode('text');
    a.children.push('x');
    a.keywords.push('y');
    expect(b.children).toEqual([]);
    expect(b.keywords).toEqual([]);
  });
});

describe('default lists', () => {
  it('hold the five labels and five statuses in order, and cannot be changed', () => {
    expect(defaultLabels.map((label) => `${label.id} ${label.name} ${label.color}`)).toEqual([
      'l1 Concept #7a8fb0',
      'l2 Chapter #4f7cac',
      'l3 Scene #5d9a83',
      'l4 Idea #c49a3a',
      'l5 Notes #a26a8f',
    ]);
    expect(defaultStatuses.map((status) => `${status.id} ${status.name}`)).toEqual([
      's1 To Do',
      's2 First Draft',
      's3 Revised Draft',
      's4 Final Draft',
      's5 Done',
    ]);
    expect(Object.isFrozen(defaultLabels) && Object.isFrozen(defaultLabels[0])).toBe(true);
    expect(Object.isFrozen(defaultStatuses) && Object.isFrozen(defaultStatuses[0])).toBe(true);
  });
});

describe('countWords', () => {
  it.each([
    ['an empty text', '', 0],
    ['a missing text', undefined, 0],
    ['an empty paragraph', '<p></p>', 0],
    ['a lone em dash', '<p>—</p>', 0],
    ['two paragraphs with no space between them', '<p>a</p><p>b</p>', 2],
    ['closing tags in capitals', '<P>a</P><H2>b</H2><LI>c</LI>', 3],
    ['a line break between words', '<p>one<br>two</p>', 2],
    ['inline tags, which part a word too', '<p>un<strong>break</strong>able</p>', 3],
    ['a non-breaking space', 'a&nbsp;b', 2],
    ['a non-breaking space written in capitals', 'a&NBSP;b', 1],
    ['a reference between spaces', 'Tom &amp; Jerry', 3],
    ['a reference inside a word', 'AT&amp;T', 1],
    ['a numeric reference', 'a &#8212; b', 3],
    ['an escaped tag, which is text, not a tag', '&lt;p&gt;', 1],
    ['an abbreviation with full stops', 'e.g.', 2],
    ['a decimal number', '3.14', 2],
    ['a combining diaeresis', 'nai\u0308ve', 2],
    ['a precomposed diaeresis', 'naïve', 1],
    ['a straight apostrophe inside a word', "don't", 1],
    ['a curly apostrophe inside a word', 'it’s', 1],
    ['a hyphen inside a word', 'well-known', 1],
    ['a leading apostrophe', "'tis", 1],
    ['a leading hyphen', '-5', 1],
    ['an en dash between words', 'north–south', 2],
    ['letters and digits of other scripts', 'Ünïcödé 世界 ١٢٣', 3],
    ['quotation marks around a sentence', '<p>“You’re late,” she said.</p>', 4],
  ])('counts %s', (_name, html, expected) => {
    expect(countWords(html)).toBe(expected);
  });
});

// The counting rules applied one after another, as written; the counter takes them in one scan.
function countStepByStep(html: string): number {
  const text = html
    .replace(/<\/(?:p|h[1-6]|li|blockquote)>/gi, ' ')
    .replace(/<[^>]+>/g, ' ')
    .replace(/&nbsp;/g, ' ')
    .replace(/&[A-Za-z0-9#]+;/g, 'x');
  return (text.match(/[\p{L}\p{N}][\p{L}\p{N}'’-]*/gu) ?? []).length;
}

describe('countWords against its rules', () => {
  const pieces = [
    'a',
    'Z',
    '7',
    'é',
    'e\u0301',
    '世',
    '١',
    '𝐀',
    '😀',
    '\ud800',
    ' ',
    '\u00a0',
    '.',
    '—',
    "'",
    '’',
    '-',
    '<',
    '>',
    '/',
    'p',
    'LI',
    'h2',
    'h7',
    'blockquote',
    '</p>',
    '</LI>',
    '</h6>',
    '<em>',
    '<p>',
    '<br>',
    '&',
    ';',
    '#',
    '&nbsp;',
    '&NBSP;',
    '&amp;',
    '&#8212;',
    'nbsp',
  ];

  it('counts random markup exactly as the rules taken one after another do', () => {
    let seed = 20240917;
    const random = () => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed / 2147483648;
    };
    for (let run = 0; run < 3000; run++) {
      let html = '';
      const length = Math.floor(random() * 30);
      for (let i = 0; i < length; i++) html += pieces[Math.floor(random() * pieces.length)];
      expect(countWords(html), html).toBe(countStepByStep(html));
    }
  });
});

describe('todayKey', () => {
  const originalZone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = originalZone;
  });

  it('gives the UTC date, the previous day at half past midnight two hours east of UTC', () => {
    process.env.TZ = 'Etc/GMT-2';
    vi.useFakeTimers({ now: new Date('2026-03-15T00:30:00+02:00') });
    // The local calendar has already turned; the key must not follow it.
    expect(new Date().getDate()).toBe(15);
    expect(todayKey()).toBe('2026-03-14');
  });

  it('pads month and day to two digits', () => {
    vi.useFakeTimers({ now: Date.UTC(2027, 0, 5, 12) });
    expect(todayKey()).toBe('2027-01-05');
  });
});
