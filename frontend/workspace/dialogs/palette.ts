// What "Go to anything" lists for a query: the visible commands, and once the user types, every
// item of the project, ranked by how well each title matches.
import { selectNode } from '../../core/nodeops';
import { ancestorTitles, nodePaths } from '../../core/tree';
import type { BinderNode, ProjectMeta } from '../../core/types';
import type { Command } from '../commands/commands';
import type { IconName } from '../icons';

/** One row of the palette: a command, or an item of the project to go to. */
export interface PaletteItem {
  kind: 'cmd' | 'doc';
  /** Items only: the node's id. */
  id?: string;
  title: string;
  /** Items only: the titles of the item's ancestors. */
  hint?: string;
  icon?: IconName;
  keys?: string;
  run: () => unknown;
}

/** The most rows the palette shows. */
export const paletteLimit = 40;

/** Score how well a title matches a query: 100 at the start, less further in, 10 for the letters in order. */
export function matchScore(title: string, query: string): number {
  if (query === '') return 1;
  const haystack = title.toLowerCase();
  const needle = query.toLowerCase();
  const at = haystack.indexOf(needle);
  if (at === 0) return 100;
  if (at > 0) return 60 - Math.min(at, 40);
  let pointer = 0;
  for (const char of haystack) {
    if (pointer < needle.length && needle.startsWith(char, pointer)) pointer += char.length;
  }
  return pointer >= needle.length ? 10 : 0;
}

function itemRow(node: BinderNode): PaletteItem {
  return {
    kind: 'doc',
    id: node.id,
    title: node.title || 'Untitled',
    // Node types double as icon names.
    icon: node.type,
    run: () => selectNode(node.id),
  };
}

/** List the rows for a query: commands before items among equal scores, at most forty. */
export function paletteItems(commands: Command[], meta: ProjectMeta, query: string): PaletteItem[] {
  const candidates: PaletteItem[] = commands
    .filter((command) => !command.hidden?.())
    .map((command) => ({ ...command, kind: 'cmd' }));
  if (query !== '') {
    for (const node of Object.values(meta.nodes)) {
      if (node.type !== 'trash') candidates.push(itemRow(node));
    }
  }
  const shown = candidates
    .map((item) => ({ item, score: matchScore(item.title, query) }))
    .filter(({ score }) => score > 0)
    .sort((a, b) => b.score - a.score)
    .slice(0, paletteLimit)
    .map(({ item }) => item);
  // Paths only for the rows shown: a large project has a thousand candidates on every key.
  const pathOf = nodePaths(meta);
  for (const item of shown) {
    if (item.kind !== 'doc') continue;
    item.hint = ancestorTitles(pathOf(item.id!));
  }
  return shown;
}
