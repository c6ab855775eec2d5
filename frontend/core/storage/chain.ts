// Per-key write ordering: each write to a key starts only after the previous one has finished.

/** The pending result of the last write issued for each key; entries live as long as the backend. */
export type WriteChains = Map<string, Promise<unknown>>;

/** Run write after the last write issued for key, whether that succeeded or failed. */
export function queueWrite<T>(chains: WriteChains, key: string, write: () => Promise<T>): Promise<T> {
  const previous = chains.get(key) ?? Promise.resolve();
  const next = previous.then(
    () => write(),
    () => write(),
  );
  chains.set(key, next);
  return next;
}
