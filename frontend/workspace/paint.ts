// Waiting for the engine to draw what the page has just built.

/** Run the callback once the frame now being prepared has been painted. */
export function afterNextPaint(callback: () => void): void {
  // A timer set from a frame callback runs once that frame is drawn.
  requestAnimationFrame(() => setTimeout(callback));
}
