// The project's records, held in memory and stored exactly in this shape.

export type NodeType = 'draft' | 'research' | 'trash' | 'folder' | 'text';

export interface BinderNode {
  id: string;
  type: NodeType;
  title: string;
  synopsis: string;
  notes: string;
  label: string | null;
  status: string | null;
  keywords: string[];
  include: boolean;
  children: string[];
  words: number;
  target: number;
  created: number;
  modified: number;
  trashedFrom?: string | null;
}

export interface Label {
  id: string;
  name: string;
  color: string;
}

export interface Status {
  id: string;
  name: string;
}

export interface Targets {
  draft: number;
  session: number;
  deadline: string;
}

export type CompileFormatId = 'manuscript' | 'reader' | 'markdown' | 'plain';

export interface CompileSettings {
  format: CompileFormatId;
  titlePage: boolean;
  chapterTitles: boolean;
  sceneSep: string;
}

export interface DaySession {
  date: string;
  start: number;
}

export interface ProjectUi {
  selected: string | null;
}

export interface ProjectMeta {
  version: number;
  title: string;
  author: string;
  created: number;
  nodes: Record<string, BinderNode>;
  top: string[];
  draftId: string;
  researchId: string;
  trashId: string;
  labels: Label[];
  statuses: Status[];
  targets: Targets;
  compile: CompileSettings;
  session?: DaySession;
  ui?: ProjectUi;
}

export interface Snapshot {
  at: number;
  title: string;
  html: string;
}

export type Contents = Record<string, string>;
export type SnapshotMap = Record<string, Snapshot[]>;

export interface ProjectData {
  meta: ProjectMeta;
  contents: Contents;
  snaps?: SnapshotMap;
}

export type BackendKind = 'local' | 'cloud' | 'disk';
export type ViewMode = 'write' | 'cards' | 'outline';
export type SaveState = 'saved' | 'saving' | 'error';

export interface SaveStatus {
  state: SaveState;
  error: string;
}

export type SaveFileResult = 'saved' | 'declined';
