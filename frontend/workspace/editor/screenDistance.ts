// Which elements of a scroll container lie near its screen: a stack builds its editors only there.
// Two distances, so that a section scrolled a little back and forth keeps what it has; and one
// element brought near per frame, nearest the screen first, since building an editor takes a
// good part of a frame and a long scroll brings many near at once.

/** What to do when an element comes near the screen, and when it goes far from it. */
export interface Distance {
  near(): void;
  far(): void;
}

// Screens above and below the visible one, as shares of its height.
const nearMargin = '100% 0px';
const farMargin = '300% 0px';

const watched = new WeakMap<Element, Distance>();
const observers = new WeakMap<Element, { near: IntersectionObserver; far: IntersectionObserver }>();
// Elements near the screen whose turn has not come yet, with their scroll containers.
const waiting = new Map<Element, Element>();
let turn = 0;

/** Give how far the element's box lies from the visible part of its container, in pixels. */
function distanceFromScreen(element: Element, root: Element): number {
  const box = element.getBoundingClientRect();
  const screen = root.getBoundingClientRect();
  return Math.max(screen.top - box.bottom, box.top - screen.bottom, 0);
}

function takeTurn(): void {
  turn = 0;
  let next: Element | undefined;
  let nearest = Infinity;
  for (const [element, root] of waiting) {
    const distance = element.isConnected ? distanceFromScreen(element, root) : Infinity;
    if (distance < nearest) [next, nearest] = [element, distance];
  }
  if (!next) return waiting.clear();
  waiting.delete(next);
  watched.get(next)?.near();
  scheduleTurn();
}

function scheduleTurn(): void {
  // After the frame: what is shown paints first.
  if (turn === 0 && waiting.size > 0) turn = requestAnimationFrame(() => setTimeout(takeTurn));
}

function observersOf(root: Element) {
  let pair = observers.get(root);
  if (!pair) {
    const near = new IntersectionObserver(
      (entries) => {
        for (const entry of entries)
          if (entry.isIntersecting) waiting.set(entry.target, root);
          else waiting.delete(entry.target);
        scheduleTurn();
      },
      { root, rootMargin: nearMargin },
    );
    const far = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) if (!entry.isIntersecting) watched.get(entry.target)?.far();
      },
      { root, rootMargin: farMargin },
    );
    pair = { near, far };
    observers.set(root, pair);
  }
  return pair;
}

/**
 * Tell the element's distance from the screen of its `data-scroll` container as it changes, until
 * the returned function stops it.
 */
export function watchDistance(element: Element, distance: Distance): () => void {
  const root = element.closest('[data-scroll]');
  if (!root) {
    distance.near();
    return () => {};
  }
  const { near, far } = observersOf(root);
  watched.set(element, distance);
  near.observe(element);
  far.observe(element);
  return () => {
    near.unobserve(element);
    far.unobserve(element);
    watched.delete(element);
    waiting.delete(element);
  };
}
