// Shares a piece of asynchronous work between callers that ask for the same
// key while it is under way. Nothing is kept once the work has settled, so a
// later call starts afresh (and a failure is not remembered).

export type SharedInFlight<K, T> = (key: K) => Promise<T>;

/**
 * A function that runs `start(key)`, or answers the promise of the run for
 * `key` that has not settled yet. Every caller of one run gets the same
 * promise, resolved or rejected alike.
 */
export function sharedInFlight<K, T>(start: (key: K) => Promise<T>): SharedInFlight<K, T> {
  const running = new Map<K, Promise<T>>();
  return (key: K) => {
    const under = running.get(key);
    if (under) return under;
    const run = start(key).finally(() => running.delete(key));
    running.set(key, run);
    return run;
  };
}
