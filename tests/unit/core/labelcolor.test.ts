import { describe, expect, it } from 'vitest';
import { labelColor } from '../../../frontend/core/labelcolor';
import { defaultLabels } from '../../../frontend/core/model';
import { labelColors } from '../../../frontend/workspace/inspector/labels';

describe('labelColor', () => {
  it.each([...defaultLabels.map((label) => label.color), ...labelColors, '#ABCDEF', '#000000'])(
    'keeps the stored colour %s',
    (color) => {
      expect(labelColor(color)).toBe(color);
    },
  );

  it.each([
    'url(https://example.com/track.png)',
    'url(#4f7cac)',
    '#4f7cac url(https://example.com/track.png)',
    'image-set("https://example.com/a.png" 1x)',
    '#4f7cac;background-image:url(x)',
    '#4f7cac\n',
    ' #4f7cac',
    '#4f7ca',
    '#4f7cac0',
    '#fff',
    '#gg7cac',
    'red',
    'rgb(1, 2, 3)',
    'var(--accent)',
    '',
    null,
    undefined,
    0x4f7cac,
    ['#4f7cac'],
    { toString: () => '#4f7cac' },
  ])('gives no colour for %j', (color) => {
    expect(labelColor(color)).toBeUndefined();
  });
});
