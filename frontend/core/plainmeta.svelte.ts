// The outline as plain data for writing. Each node keeps its JSON text until one of its fields
// changes, so that an outline write of a long project reads through the nodes that changed, not
// through every field of every node.
import { plainCopy } from './storage/backend';
import type { BinderNode, ProjectMeta } from './types';

class NodeText {
  readonly text: string;

  constructor(node: BinderNode) {
    this.text = $derived(JSON.stringify(node));
  }
}

const texts = new WeakMap<BinderNode, NodeText>();

function nodeText(node: BinderNode): string {
  let text = texts.get(node);
  if (!text) {
    text = new NodeText(node);
    texts.set(node, text);
  }
  return text.text;
}

/**
 * Copy the store's outline as plain data: exactly what survives being stored as JSON and read back.
 * Its nodes must be reactive state, whose changes tell when a node's kept text is out of date.
 */
export function plainMeta(meta: ProjectMeta): ProjectMeta {
  const copy: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(meta)) {
    if (key === 'nodes') {
      const nodes = Object.entries(meta.nodes).map(([id, node]) => `${JSON.stringify(id)}:${nodeText(node)}`);
      copy.nodes = JSON.parse(`{${nodes.join(',')}}`);
    } else if (value !== undefined) copy[key] = plainCopy(value);
  }
  return copy as unknown as ProjectMeta;
}
