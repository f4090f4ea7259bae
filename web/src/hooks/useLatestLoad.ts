// Runs a load when it changes and hands over its answer, dropping the answer
// of a load that was replaced (or whose component went away) before it came.

import { useEffect, useRef } from 'react';

export interface LoadHandlers<T> {
  onAnswer: (answer: T) => void;
  onFailure?: (error: unknown) => void;
  /** After the answer or the failure of the latest load. */
  onSettled?: () => void;
}

/**
 * Calls `load` in an effect each time its identity changes (none when it is
 * null); keep it in `useCallback` with the values it reads. The handlers are
 * the latest ones given and run only for the latest load.
 */
export function useLatestLoad<T>(load: (() => Promise<T>) | null, handlers: LoadHandlers<T>): void {
  const latest = useRef(handlers);
  useEffect(() => {
    latest.current = handlers;
  });

  useEffect(() => {
    if (load === null) return;
    let live = true;
    const answered = load().then(
      (answer) => {
        if (live) latest.current.onAnswer(answer);
      },
      (error: unknown) => {
        if (live) latest.current.onFailure?.(error);
      },
    );
    if (latest.current.onSettled) {
      void answered.finally(() => {
        if (live) latest.current.onSettled?.();
      });
    }
    return () => {
      live = false;
    };
  }, [load]);
}
