// Checks a project read from a backup or from storage before anything takes it in: every record's
// shape and every reference. What the fill rules allow is filled; anything else refuses the project.
import { compileFormats } from './compile';
import { defaultCompileSettings, defaultTargets } from './model';
import type {
  BinderNode,
  CompileSettings,
  Contents,
  Label,
  NodeType,
  ProjectData,
  ProjectMeta,
  Snapshot,
  SnapshotMap,
  Status,
  Targets,
} from './types';

const nodeTypes: readonly NodeType[] = ['draft', 'research', 'trash', 'folder', 'text'];

// Thrown inside the check only; the caller sees null.
class Malformed extends Error {}

function fail(): never {
  throw new Malformed();
}

type Fields = Record<string, unknown>;

function isRecord(value: unknown): value is Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function record(value: unknown): Fields {
  return isRecord(value) ? value : fail();
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : fail();
}

function finite(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fail();
}

function flag(value: unknown): boolean {
  return typeof value === 'boolean' ? value : fail();
}

function list(value: unknown): unknown[] {
  return Array.isArray(value) ? value : fail();
}

function idOrNull(value: unknown): string | null {
  return value === null ? null : text(value);
}

// The value when present, else the fill; a present value of the wrong shape refuses the project.
function filled<T>(fields: Fields, key: string, read: (value: unknown) => T, fill: () => T): T {
  return Object.hasOwn(fields, key) && fields[key] !== undefined ? read(fields[key]) : fill();
}

/**
 * Tell whether a node id can be stored: not empty, no built-in property of every object (it would
 * be found where no record is), and no path (it names the node's files).
 */
export function isStorableId(id: string): boolean {
  return id !== '' && !(id in Object.prototype) && !/[/\\\0]/.test(id) && id !== '.' && id !== '..';
}

function ownId(value: unknown): string {
  const id = text(value);
  return isStorableId(id) ? id : fail();
}

function checkNode(key: string, value: unknown): BinderNode {
  const fields = record(value);
  if (fields.id !== key) fail();
  const type = text(fields.type) as NodeType;
  if (!nodeTypes.includes(type)) fail();
  const node: BinderNode = {
    ...fields,
    id: key,
    type,
    title: filled(fields, 'title', text, () => ''),
    synopsis: filled(fields, 'synopsis', text, () => ''),
    notes: filled(fields, 'notes', text, () => ''),
    label: filled(fields, 'label', idOrNull, () => null),
    status: filled(fields, 'status', idOrNull, () => null),
    keywords: filled(
      fields,
      'keywords',
      (v) => list(v).map(text),
      () => [],
    ),
    include: filled(fields, 'include', flag, () => true),
    children: list(fields.children).map(text),
    words: filled(fields, 'words', finite, () => 0),
    target: filled(fields, 'target', finite, () => 0),
    created: filled(fields, 'created', finite, () => 0),
    modified: filled(fields, 'modified', finite, () => 0),
  };
  if (Object.hasOwn(fields, 'trashedFrom')) node.trashedFrom = idOrNull(fields.trashedFrom);
  return node;
}

function checkLabel(value: unknown): Label {
  const fields = record(value);
  return { ...fields, id: text(fields.id), name: text(fields.name), color: text(fields.color) };
}

function checkStatus(value: unknown): Status {
  const fields = record(value);
  return { ...fields, id: text(fields.id), name: text(fields.name) };
}

function checkTargets(value: unknown): Targets {
  const fields = record(value);
  const fill = defaultTargets();
  return {
    ...fields,
    draft: filled(fields, 'draft', finite, () => fill.draft),
    session: filled(fields, 'session', finite, () => fill.session),
    deadline: filled(fields, 'deadline', text, () => fill.deadline),
  };
}

function checkCompile(value: unknown): CompileSettings {
  const fields = record(value);
  const fill = defaultCompileSettings();
  const format = filled(fields, 'format', text, () => fill.format) as CompileSettings['format'];
  if (!compileFormats.some((known) => known.id === format)) fail();
  return {
    ...fields,
    format,
    titlePage: filled(fields, 'titlePage', flag, () => fill.titlePage),
    chapterTitles: filled(fields, 'chapterTitles', flag, () => fill.chapterTitles),
    sceneSep: filled(fields, 'sceneSep', text, () => fill.sceneSep),
  };
}

function checkSnapshot(value: unknown): Snapshot {
  const fields = record(value);
  return { ...fields, at: finite(fields.at), title: text(fields.title), html: text(fields.html) };
}

// Every id once at most, in `top` or under one parent: no id twice and no loop can be reached.
function checkTree(meta: ProjectMeta): void {
  const placed = new Set<string>();
  const place = (ids: string[]) => {
    for (const id of ids) {
      if (placed.has(id)) fail();
      placed.add(id);
    }
  };
  place(meta.top);
  for (const node of Object.values(meta.nodes)) place(node.children);
  const roots: [string, NodeType][] = [
    [meta.draftId, 'draft'],
    [meta.researchId, 'research'],
    [meta.trashId, 'trash'],
  ];
  for (const [id, type] of roots) {
    if (meta.nodes[id]?.type !== type || !meta.top.includes(id)) fail();
  }
}

function checkMeta(value: unknown): ProjectMeta {
  const fields = record(value);
  const nodes: Record<string, BinderNode> = {};
  for (const [key, node] of Object.entries(record(fields.nodes))) nodes[ownId(key)] = checkNode(key, node);
  // A listed id without a node is skipped by every reader: leave it out.
  const known = (ids: string[]) => ids.filter((id) => Object.hasOwn(nodes, id));
  for (const node of Object.values(nodes)) node.children = known(node.children);
  const meta: ProjectMeta = {
    ...fields,
    version: filled(fields, 'version', finite, () => 1),
    title: filled(fields, 'title', text, () => ''),
    author: filled(fields, 'author', text, () => ''),
    created: filled(fields, 'created', finite, () => 0),
    nodes,
    top: known(list(fields.top).map(text)),
    draftId: text(fields.draftId),
    researchId: text(fields.researchId),
    trashId: text(fields.trashId),
    labels: filled(
      fields,
      'labels',
      (v) => list(v).map(checkLabel),
      () => [],
    ),
    statuses: filled(
      fields,
      'statuses',
      (v) => list(v).map(checkStatus),
      () => [],
    ),
    targets: filled(fields, 'targets', checkTargets, defaultTargets),
    compile: filled(fields, 'compile', checkCompile, defaultCompileSettings),
  };
  // The day session is renewed at install and the selection only read there: a damaged one reads as absent.
  const session = fields.session;
  if (isRecord(session) && typeof session.date === 'string' && Number.isFinite(session.start)) {
    meta.session = { date: session.date, start: session.start as number };
  } else delete meta.session;
  const selected = isRecord(fields.ui) ? fields.ui.selected : null;
  meta.ui = { selected: typeof selected === 'string' && Object.hasOwn(nodes, selected) ? selected : null };
  checkTree(meta);
  return meta;
}

// A missing map is an empty one.
function entries(value: unknown): [string, unknown][] {
  return value === undefined || value === null ? [] : Object.entries(record(value));
}

// Entries of ids the outline does not hold are dropped: nothing could ever show them.
function checkContents(value: unknown, meta: ProjectMeta): Contents {
  const contents: Contents = {};
  for (const [id, html] of entries(value)) {
    if (Object.hasOwn(meta.nodes, id)) contents[id] = text(html);
  }
  return contents;
}

function checkSnaps(value: unknown, meta: ProjectMeta): SnapshotMap {
  const snaps: SnapshotMap = {};
  for (const [id, snapshots] of entries(value)) {
    if (Object.hasOwn(meta.nodes, id)) snaps[id] = list(snapshots).map(checkSnapshot);
  }
  return snaps;
}

/** Check a stored snapshot list: the list, or null when it is not a list of well-formed snapshots. */
export function snapshotList(value: unknown): Snapshot[] | null {
  try {
    return list(value).map(checkSnapshot);
  } catch (error) {
    if (error instanceof Malformed) return null;
    throw error;
  }
}

/** Check a project's outline, texts and snapshot lists whole: the filled copy, or null when it cannot be opened. */
export function validateProject(
  meta: unknown,
  contents: unknown,
  snaps: unknown,
): Required<ProjectData> | null {
  try {
    const checked = checkMeta(meta);
    return { meta: checked, contents: checkContents(contents, checked), snaps: checkSnaps(snaps, checked) };
  } catch (error) {
    if (error instanceof Malformed) return null;
    throw error;
  }
}
