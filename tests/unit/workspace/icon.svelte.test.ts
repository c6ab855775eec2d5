import { afterEach, describe, expect, it } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import Icon from '../../../frontend/workspace/Icon.svelte';
import { iconPaths, type IconName } from '../../../frontend/workspace/icons';

let shown: Record<string, unknown> | undefined;

function show(props: { name: IconName; size?: number }) {
  const target = document.createElement('div');
  document.body.append(target);
  shown = mount(Icon, { target, props });
  flushSync();
  return target.querySelector('svg')!;
}

afterEach(() => {
  if (shown) unmount(shown);
  shown = undefined;
  document.body.replaceChildren();
});

describe('Icon', () => {
  it('draws the named figure in a hidden 24-unit svg of the default size', () => {
    const svg = show({ name: 'draft' });
    expect(svg.getAttribute('class')).toBe('i');
    expect(svg.getAttribute('viewBox')).toBe('0 0 24 24');
    expect(svg.getAttribute('aria-hidden')).toBe('true');
    expect(svg.getAttribute('width')).toBe('18');
    expect(svg.getAttribute('height')).toBe('18');
    expect(svg.querySelectorAll('path')).toHaveLength(4);
    expect(svg.querySelector('path')!.namespaceURI).toBe('http://www.w3.org/2000/svg');
  });

  it('gives an empty box for a name the table lacks', () => {
    const svg = show({ name: 'nothing' as IconName, size: 14 });
    expect(svg.children).toHaveLength(0);
    expect(svg.getAttribute('width')).toBe('14');
  });

  it('replaces the drawing and the size when its properties change', () => {
    const target = document.createElement('div');
    document.body.append(target);
    const props = $state({ name: 'plus' as IconName, size: 16 });
    shown = mount(Icon, { target, props });
    props.name = 'close';
    props.size = 12;
    flushSync();
    const svg = target.querySelector('svg')!;
    expect(svg.querySelectorAll('path')).toHaveLength(1);
    expect(svg.querySelector('path')!.getAttribute('d')).toBe('M6 6l12 12M18 6L6 18');
    expect(svg.getAttribute('height')).toBe('12');
  });
});

describe('iconPaths', () => {
  it('draws chevron and right as the same figure', () => {
    expect(iconPaths.chevron).toBe(iconPaths.right);
  });

  it('keeps every coordinate at least 2 units from the edges of the box', () => {
    for (const [name, drawing] of Object.entries(iconPaths)) {
      const box = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
      box.innerHTML = drawing;
      for (const shape of box.querySelectorAll('rect, circle')) {
        const [x, y, w, h, cx, cy, r] = ['x', 'y', 'width', 'height', 'cx', 'cy', 'r'].map((a) =>
          Number(shape.getAttribute(a) ?? 0),
        );
        const edges = shape.tagName === 'rect' ? [x, y, x + w, y + h] : [cx - r, cy - r, cx + r, cy + r];
        for (const v of edges) expect(v, name).toBeGreaterThanOrEqual(2);
        for (const v of edges) expect(v, name).toBeLessThanOrEqual(22);
      }
    }
  });
});
