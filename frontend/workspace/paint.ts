// Waiting for the engine to draw what the page has just built.
import { afterNextFrame } from '../core/nexttask';

/** Run the callback once the frame now being prepared has been painted. */
export function afterNextPaint(callback: () => void): void {
  afterNextFrame(callback);
}
