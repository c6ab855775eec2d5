// Per-key write ordering: each write to a key starts only after the previous one has finished,
// and a whole-project write stands between every write issued before it and every one after.

/** The pending result of the last write issued for each key; entries live as long as the backend. */
export type WriteChains = Map<string, Promise<unknown>>;

// The chain entry of the last whole-project write; no stored key is empty.
const wholeKey = '';

/** Run write after the last write issued for key, whether that succeeded or failed. */
export function queueWrite<T>(chains: WriteChains, key: string, write: () => Promise<T>): Promise<T> {
  const earlier = [chains.get(key), chains.get(wholeKey)];
  const next = Promise.allSettled(earlier).then(() => write());
  chains.set(key, next);
  return next;
}

/** Run write after every write issued so far, and every later write after it. */
export function queueWhole<T>(chains: WriteChains, write: () => Promise<T>): Promise<T> {
  const next = Promise.allSettled([...chains.values()]).then(() => write());
  chains.set(wholeKey, next);
  return next;
}
