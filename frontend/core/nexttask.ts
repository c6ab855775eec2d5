// Lets the page answer input and paint between two steps of long work.

/** Resolve in a later task of the page, after what is waiting (input, a frame) has run. */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/** Run the callback once the frame now being prepared has been drawn, or in a later task where no frames are drawn. */
export function afterNextFrame(callback: () => void): void {
  // A timer set from a frame callback runs once that frame is drawn.
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(callback));
  else setTimeout(callback);
}
