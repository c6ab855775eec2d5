// Which elements of a scroll container lie near its screen: a stack builds its editors only there.
// Two distances, so that a section scrolled a little back and forth keeps what it has.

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

function observersOf(root: Element) {
  let pair = observers.get(root);
  if (!pair) {
    const near = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) if (entry.isIntersecting) watched.get(entry.target)?.near();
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
  };
}
