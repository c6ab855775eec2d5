// Every drawing sits in a 24 × 24 box, outlines only; the global `svg.i` rule strokes them in the
// current text colour, 1.6 units wide with round ends, so a zero-length stroke draws a dot.

const sheet = '<path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z"/>';
const fold = '<path d="M14 3v5h5"/>';
const folder = '<path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"/>';
const chevronRight = '<path d="M9 6l6 6-6 6"/>';
const panel = '<rect x="3" y="4" width="18" height="16" rx="2"/>';

/** The drawing of every icon, keyed by its name. */
export const iconPaths = {
  draft: sheet + fold + '<path d="M9 13h6"/><path d="M9 17h4"/>',
  research: folder + '<circle cx="11" cy="12.5" r="2.5"/><path d="M12.9 14.4l2.6 2.6"/>',
  trash:
    '<path d="M4 7h16"/><path d="M9 7V5a1 1 0 0 1 1-1h4a1 1 0 0 1 1 1v2"/>' +
    '<path d="M6 7l1 12a2 2 0 0 0 2 2h6a2 2 0 0 0 2-2l1-12"/>',
  folder,
  'folder-open':
    '<path d="M5 19a2 2 0 0 1-2-2V7a2 2 0 0 1 2-2h4l2 2h6a2 2 0 0 1 2 2v2"/>' +
    '<path d="M5 19h12.5l3.5-8H8.5z"/>',
  text: sheet + fold,
  stack: sheet + '<path d="M9 10h6"/><path d="M9 14h6"/><path d="M9 18h3"/>',
  chevron: chevronRight,
  plus: '<path d="M12 5v14M5 12h14"/>',
  'folder-plus': folder + '<path d="M12 10v6M9 13h6"/>',
  write: '<path d="M16.5 4.5a2.1 2.1 0 0 1 3 3L8 19l-4 1 1-4z"/><path d="M14.5 6.5l3 3"/>',
  cards:
    '<rect x="4" y="4" width="7" height="7" rx="1.5"/><rect x="13" y="4" width="7" height="7" rx="1.5"/>' +
    '<rect x="4" y="13" width="7" height="7" rx="1.5"/><rect x="13" y="13" width="7" height="7" rx="1.5"/>',
  outline: '<path d="M4 6h2M9 6h11M4 12h2M9 12h11M4 18h2M9 18h11"/>',
  inspector: panel + '<path d="M15 4v16"/>',
  binder: panel + '<path d="M9 4v16"/>',
  focus:
    '<path d="M4 9V6a2 2 0 0 1 2-2h3M15 4h3a2 2 0 0 1 2 2v3M20 15v3a2 2 0 0 1-2 2h-3M9 20H6a2 2 0 0 1-2-2v-3"/>',
  compile: '<path d="M7 3h10a1 1 0 0 1 1 1v17l-6-4-6 4V4a1 1 0 0 1 1-1z"/>',
  search: '<circle cx="11" cy="11" r="6"/><path d="M15.5 15.5L20 20"/>',
  more: '<circle cx="6" cy="12" r="1"/><circle cx="12" cy="12" r="1"/><circle cx="18" cy="12" r="1"/>',
  close: '<path d="M6 6l12 12M18 6L6 18"/>',
  camera:
    '<path d="M4 8a2 2 0 0 1 2-2h2l1.5-2h5L16 6h2a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2z"/>' +
    '<circle cx="12" cy="12.5" r="3.5"/>',
  restore: '<path d="M4.5 12a7.5 7.5 0 1 0 2.2-5.3L4 9.5"/><path d="M4 4.5v5h5"/>',
  up: '<path d="M6 15l6-6 6 6"/>',
  down: '<path d="M6 9l6 6 6-6"/>',
  left: '<path d="M15 6l-6 6 6 6"/>',
  right: chevronRight,
  cloud: '<path d="M7 18a4 4 0 0 1-.6-7.95A5.5 5.5 0 0 1 17 9a4.5 4.5 0 0 1 0 9z"/>',
  check: '<path d="M5 12.5l4.5 4.5L19 7.5"/>',
  alert:
    '<path d="M10.6 5.2a1.6 1.6 0 0 1 2.8 0l7 12.6a1.6 1.6 0 0 1-1.4 2.4H5a1.6 1.6 0 0 1-1.4-2.4z"/>' +
    '<path d="M12 10v3.5"/><path d="M12 17h0"/>',
  download: '<path d="M12 4v11"/><path d="M7 10.5l5 5 5-5"/><path d="M5 20h14"/>',
  upload: '<path d="M5 4h14"/><path d="M12 20V9"/><path d="M7 13.5l5-5 5 5"/>',
  bold: '<path d="M7 5h6a3.5 3.5 0 0 1 0 7H7z"/><path d="M7 12h7a3.5 3.5 0 0 1 0 7H7z"/>',
  italic: '<path d="M10 5h8M6 19h8M14 5l-4 14"/>',
  underline: '<path d="M7 4v6a5 5 0 0 0 10 0V4"/><path d="M5 20h14"/>',
  strike:
    '<path d="M16.5 7.5C16 5.8 14.3 5 12 5c-2.8 0-4.5 1.3-4.5 3.3 0 1.8 1.4 2.8 4.5 3.7"/>' +
    '<path d="M4.5 12h15"/><path d="M15.8 14.5c.5.6.7 1.2.7 1.9 0 2-1.8 3.6-4.5 3.6-2.5 0-4.2-1-4.8-2.8"/>',
  list:
    '<circle cx="5.5" cy="6" r="1"/><circle cx="5.5" cy="12" r="1"/><circle cx="5.5" cy="18" r="1"/>' +
    '<path d="M10 6h10M10 12h10M10 18h10"/>',
  hr: '<path d="M4 12h16"/><path d="M12 7h0"/><path d="M12 17h0"/>',
  undo: '<path d="M9 14L4 9l5-5"/><path d="M4 9h10.5a5.5 5.5 0 0 1 0 11H11"/>',
  redo: '<path d="M15 14l5-5-5-5"/><path d="M20 9H9.5a5.5 5.5 0 0 0 0 11H13"/>',
  menu: '<path d="M4 6h16M4 12h16M4 18h16"/>',
  book: '<path d="M5 18.5v-13A2.5 2.5 0 0 1 7.5 3H19v18H7.5A2.5 2.5 0 0 1 5 18.5a2.5 2.5 0 0 1 2.5-2.5H19"/>',
} as const;

/** The name of an icon in the table. */
export type IconName = keyof typeof iconPaths;
