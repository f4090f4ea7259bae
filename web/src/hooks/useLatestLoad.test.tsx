import { act, renderHook } from '@testing-library/react';
import { useLatestLoad } from './useLatestLoad';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('useLatestLoad', () => {
  it('hands over only the answer of the latest load, then settles', async () => {
    const first = deferred<string>();
    const second = deferred<string>();
    const onAnswer = vi.fn();
    const onSettled = vi.fn();
    const loadFirst = () => first.promise;
    const loadSecond = () => second.promise;
    const { rerender } = renderHook(({ load }) => useLatestLoad(load, { onAnswer, onSettled }), {
      initialProps: { load: loadFirst },
    });
    rerender({ load: loadSecond });
    await act(async () => {
      second.resolve('second');
      first.resolve('first');
      await Promise.all([first.promise, second.promise]);
    });
    expect(onAnswer.mock.calls).toEqual([['second']]);
    expect(onSettled).toHaveBeenCalledTimes(1);
  });

  it('drops a failure that comes after unmounting and runs nothing for a null load', async () => {
    const pending = deferred<string>();
    const onFailure = vi.fn();
    const load = vi.fn(() => pending.promise);
    const { unmount } = renderHook(() => useLatestLoad(load, { onAnswer: vi.fn(), onFailure }));
    unmount();
    await act(async () => {
      pending.reject(new Error('late'));
      await pending.promise.catch(() => undefined);
    });
    expect(onFailure).not.toHaveBeenCalled();

    const never = vi.fn();
    renderHook(() => useLatestLoad(null, { onAnswer: never, onFailure: never }));
    expect(never).not.toHaveBeenCalled();
  });
});
