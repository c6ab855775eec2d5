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
