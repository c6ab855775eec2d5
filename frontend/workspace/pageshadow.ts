// The Write view's page casts its shadow (the theme's `--shadow`) from an image drawn once, not as a
// box-shadow: without compositing the desktop engine repaints the whole scroll area each time it
// scrolls, and blurring the shadow of a long page there took some 80 ms, on every line the
// writer's typing brought into view.

/** One shadow of a box-shadow list: offsets and blur in CSS pixels, and its colour. */
export interface Shadow {
  x: number;
  y: number;
  blur: number;
  color: string;
}

/** The page's corner radius, as its style sheet sets it. */
const pageRadius = 4;

/** Read a box-shadow list of "x y blur colour" entries; give none when it holds anything else. */
export function parseShadows(text: string): Shadow[] {
  const shadows: Shadow[] = [];
  for (const entry of text.split(',')) {
    const match = /^\s*(-?[\d.]+)(?:px)?\s+(-?[\d.]+)(?:px)?\s+([\d.]+)(?:px)?\s+(#[\da-f]{3,8})\s*$/i.exec(
      entry,
    );
    if (!match) return [];
    shadows.push({ x: Number(match[1]), y: Number(match[2]), blur: Number(match[3]), color: match[4] });
  }
  return shadows;
}

/** Give how far the shadows reach past the box's edge, in whole CSS pixels. */
export function shadowReach(shadows: Shadow[]): number {
  // A blur of b is a Gaussian of deviation b/2: it has faded out by twice the blur.
  return Math.ceil(Math.max(0, ...shadows.map((s) => Math.max(Math.abs(s.x), Math.abs(s.y)) + 2 * s.blur)));
}

/**
 * Draw the shadows of a rounded box as a nine-slice image: the box's edge lies `reach` pixels in
 * from each side of the image, and its middle row and column hold the shadow of a long edge.
 */
function drawShadows(shadows: Shadow[], reach: number, scale: number): string {
  const size = 4 * reach + 2;
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = size * scale;
  const context = canvas.getContext('2d');
  if (!context) return '';
  context.scale(scale, scale);
  context.fillStyle = '#000';
  // The box is drawn off the image and only its shadow cast onto it; shadows are measured in the
  // canvas's own pixels, whatever its scale. The first shadow of the list lies on top.
  for (const shadow of [...shadows].reverse()) {
    context.shadowColor = shadow.color;
    context.shadowBlur = shadow.blur * scale;
    context.shadowOffsetX = (shadow.x + size) * scale;
    context.shadowOffsetY = shadow.y * scale;
    context.beginPath();
    context.roundRect(reach - size, reach, size - 2 * reach, size - 2 * reach, pageRadius);
    context.fill();
  }
  return canvas.toDataURL();
}

/** Set the page's shadow image now, and again whenever the colour scheme changes. */
export function keepPageShadow(): void {
  const root = document.documentElement;
  const apply = () => {
    const shadows = parseShadows(getComputedStyle(root).getPropertyValue('--shadow'));
    const reach = shadowReach(shadows);
    const scale = Math.ceil(window.devicePixelRatio || 1);
    const image = reach > 0 ? drawShadows(shadows, reach, scale) : '';
    if (!image) {
      root.style.removeProperty('--page-shadow');
      return;
    }
    root.style.setProperty('--page-shadow', `url("${image}")`);
    root.style.setProperty('--page-shadow-reach', `${reach}px`);
    root.style.setProperty('--page-shadow-slice', String(2 * reach * scale));
  };
  apply();
  window.matchMedia('(prefers-color-scheme: dark)').addEventListener('change', apply);
  new MutationObserver(apply).observe(root, { attributes: true, attributeFilter: ['data-theme'] });
}
