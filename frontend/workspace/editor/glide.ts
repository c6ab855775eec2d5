// Scrolling a container to a place over a few frames of our own. The engine's smooth scrolling is
// not used: it stops short when the engine reveals the caret after a typed key.

/** How long a glide takes, in milliseconds. */
const glideTime = 200;

interface Glide {
  from: number;
  to: number;
  start: number;
  // Where the last frame put the container: any other place means someone else scrolled it.
  placed: number;
  frame: number;
}

const glides = new WeakMap<Element, Glide>();

/** Give the place the container's running glide is heading for, or null when none runs. */
export function glideTarget(container: Element): number | null {
  return glides.get(container)?.to ?? null;
}

/** Stop the container's running glide where it is. */
export function stopGlide(container: Element): void {
  const glide = glides.get(container);
  if (!glide) return;
  cancelAnimationFrame(glide.frame);
  glides.delete(container);
}

/** Scroll the container to the given top offset over a few frames, easing out. */
export function glideTo(container: Element, to: number): void {
  stopGlide(container);
  const from = container.scrollTop;
  const glide: Glide = { from, to, start: performance.now(), placed: from, frame: 0 };
  const step = (now: number) => {
    // The writer scrolled meanwhile: the page is theirs.
    if (Math.abs(container.scrollTop - glide.placed) > 1) {
      glides.delete(container);
      return;
    }
    const t = Math.min(Math.max((now - glide.start) / glideTime, 0), 1);
    container.scrollTop = from + (to - from) * (1 - (1 - t) ** 3);
    glide.placed = container.scrollTop;
    if (t < 1) glide.frame = requestAnimationFrame(step);
    else glides.delete(container);
  };
  glide.frame = requestAnimationFrame(step);
  glides.set(container, glide);
}
