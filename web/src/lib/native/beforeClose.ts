// What the page finishes before its window closes. The shell, asked to close
// the window, calls `window.__KELVANE_BEFORE_CLOSE__()` and waits (for a
// bounded time) for its promise before it closes: the page's pending saves
// are written first. The promise resolves with one line per thing that could
// not be finished, which the shell reports; it never rejects.

import { failureText } from '@/lib/format/failureText';

/** Finishes some work; resolves with a line per failure. */
export type BeforeCloseTask = () => Promise<string[]>;

declare global {
  interface Window {
    __KELVANE_BEFORE_CLOSE__?: () => Promise<string[]>;
  }
}

const tasks = new Set<BeforeCloseTask>();

/** Runs every registered task together; resolves with all their failure lines. */
export async function runBeforeClose(): Promise<string[]> {
  const results = await Promise.all(
    [...tasks].map(async (task) => {
      try {
        return await task();
      } catch (error) {
        return [failureText(error)];
      }
    }),
  );
  return results.flat();
}

/**
 * Has `task` run before the window closes (and makes the page answer the
 * shell's question). Answers the operation that takes it back.
 */
export function beforeClose(task: BeforeCloseTask): () => void {
  tasks.add(task);
  window.__KELVANE_BEFORE_CLOSE__ = runBeforeClose;
  return () => {
    tasks.delete(task);
  };
}
