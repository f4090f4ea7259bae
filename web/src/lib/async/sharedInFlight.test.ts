import { describe, expect, it, vi } from 'vitest';
import { sharedInFlight } from './sharedInFlight';

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('sharedInFlight', () => {
  it('gives overlapping callers of one key the same run, and other keys their own', async () => {
    const runs = new Map<string, ReturnType<typeof deferred<number>>>();
    const start = vi.fn((key: string) => {
      const d = deferred<number>();
      runs.set(key, d);
      return d.promise;
    });
    const shared = sharedInFlight(start);
    const a = shared('a');
    const again = shared('a');
    const b = shared('b');
    expect(again).toBe(a);
    expect(b).not.toBe(a);
    expect(start.mock.calls).toEqual([['a'], ['b']]);
    runs.get('a')!.resolve(1);
    runs.get('b')!.resolve(2);
    expect(await Promise.all([a, again, b])).toEqual([1, 1, 2]);
  });

  it.each([
    ['resolved', (d: ReturnType<typeof deferred<number>>) => d.resolve(1)],
    ['rejected', (d: ReturnType<typeof deferred<number>>) => d.reject(new Error('gone'))],
  ])('starts afresh once a run has %s', async (_how, settle) => {
    const first = deferred<number>();
    const start = vi.fn().mockReturnValueOnce(first.promise).mockResolvedValueOnce(7);
    const shared = sharedInFlight<string, number>(start);
    const a = shared('k');
    settle(first);
    await a.catch(() => undefined);
    expect(await shared('k')).toBe(7);
    expect(start).toHaveBeenCalledTimes(2);
  });

  it('rejects every sharer of a failed run with the same error', async () => {
    const d = deferred<number>();
    const shared = sharedInFlight(() => d.promise);
    const a = shared('k');
    const b = shared('k');
    const error = new Error('Load failed');
    d.reject(error);
    await expect(a).rejects.toBe(error);
    await expect(b).rejects.toBe(error);
  });

  it('keeps nothing when the start throws, so the next call starts again', async () => {
    const start = vi
      .fn<(key: string) => Promise<number>>()
      .mockImplementationOnce(() => {
        throw new Error('bad key');
      })
      .mockResolvedValueOnce(3);
    const shared = sharedInFlight(start);
    expect(() => shared('k')).toThrow('bad key');
    expect(await shared('k')).toBe(3);
  });
});
